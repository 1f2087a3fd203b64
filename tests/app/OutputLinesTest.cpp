/*
 * Appends text to an OutputLines model in awkward pieces and compares its rows with the lines
 * expected, while Qt's model tester watches the signals of each change. A last line without a
 * break stays open, so the next chunk continues it, and text longer than rowLength is split over
 * several rows. The tester reports through Qt's message handler, which is global, so the watching
 * object installs its own handler and puts the old one back when it goes.
 */
#include "App/OutputLines.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace hollisk;

namespace {

// Output lines watched by Qt's model tester, which checks every change's signals against what
// the model answers before and after (row counts, indexes, parents) and says what is wrong as
// a warning: the faults it found, collected here.
class CheckedLines {
  public:
    // The list outlives each object, so it is emptied here, or one case's faults would fail the
    // next.
    CheckedLines() : previous_(qInstallMessageHandler(&collect)) { found().clear(); }
    ~CheckedLines() { qInstallMessageHandler(previous_); }
    CheckedLines(const CheckedLines&) = delete;
    CheckedLines& operator=(const CheckedLines&) = delete;

    OutputLines lines;
    // Static because a Qt message handler is a plain function pointer and cannot carry an object
    // to write to.
    static QStringList& found() {
        static QStringList faults;
        return faults;
    }

  private:
    // Messages of other categories are dropped, not passed on to the previous handler, for as long
    // as a CheckedLines exists.
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && QLatin1String(context.category) == QLatin1String("qt.modeltest"))
            found() << message;
    }

    QtMessageHandler previous_;
    // Declared after `lines` so that it is built on a finished model and destroyed before it.
    QAbstractItemModelTester tester_{&lines,
                                     QAbstractItemModelTester::FailureReportingMode::Warning};
};

QStringList rowsOf(const OutputLines& lines) {
    QStringList rows;
    for (int row = 0; row < lines.rowCount(); ++row)
        rows << lines.data(lines.index(row), Qt::DisplayRole).toString();
    return rows;
}

} // namespace

// Output arrives in chunks cut anywhere; the rows are its lines all the same.
TEST(OutputLines, ChunksBecomeLines) {
    // Two full rows and five characters over, which gives the "xxxxx" row below.
    const QString longLine(OutputLines::rowLength * 2 + 5, QLatin1Char('x'));
    const struct {
        const char* name;
        QStringList chunks;
        QStringList rows;
    } cases[] = {
        {"whole lines", {"a\nb\n"}, {"a", "b"}},
        {"a line cut between chunks", {"ab", "c\nd"}, {"abc", "d"}},
        {"the line break alone", {"abc", "\n", "d"}, {"abc", "d"}},
        {"empty lines kept", {"a\n\n", "\nb"}, {"a", "", "", "b"}},
        {"empty chunks change nothing", {"a", "", "b"}, {"ab"}},
        {"a line longer than a row, in one chunk",
         {longLine + "\nend"},
         {longLine.left(OutputLines::rowLength), longLine.left(OutputLines::rowLength), "xxxxx",
          "end"}},
        {"a flood without line breaks, in small chunks",
         QStringList(OutputLines::rowLength / 500 * 2 + 1, QString(500, QLatin1Char('y'))),
         {QString(OutputLines::rowLength, QLatin1Char('y')),
          QString(OutputLines::rowLength, QLatin1Char('y')), QString(500, QLatin1Char('y'))}},
    };
    // A closing break opens no row by itself: "a\nb\n" is two rows, not three. In the flood, a
    // rowLength of 2000 would make 2000 / 500 * 2 + 1 = 9 chunks, or 4500 characters: two full
    // rows and one of 500. The expected rows need rowLength to be a multiple of 500.
    for (const auto& c : cases) {
        CheckedLines checked;
        for (const auto& chunk : c.chunks)
            checked.lines.append(chunk);
        EXPECT_EQ(rowsOf(checked.lines), c.rows) << c.name;
        EXPECT_EQ(CheckedLines::found(), QStringList()) << c.name;
    }
}

TEST(OutputLines, ResetStartsOverAndAppendsGoOnFromThere) {
    CheckedLines checked;
    OutputLines& lines = checked.lines;
    lines.append(QStringLiteral("old\nunfinished"));
    // The reset must also forget that "unfinished" was open. Its own last line, "part", is open in
    // turn and takes up " two".
    lines.reset(QStringLiteral("new\npart"));
    lines.append(QStringLiteral(" two\nthree"));
    EXPECT_EQ(rowsOf(lines), (QStringList{"new", "part two", "three"}));
    // An empty text leaves no rows at all, not one empty row.
    lines.reset({});
    EXPECT_EQ(lines.rowCount(), 0);
    lines.append(QStringLiteral("fresh"));
    EXPECT_EQ(rowsOf(lines), QStringList{"fresh"});
    EXPECT_EQ(CheckedLines::found(), QStringList());
}
