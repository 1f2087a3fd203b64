#include "App/OutputLines.h"

#include <gtest/gtest.h>

using namespace hollisk;

namespace {

QStringList rowsOf(const OutputLines& lines) {
    QStringList rows;
    for (int row = 0; row < lines.rowCount(); ++row)
        rows << lines.data(lines.index(row), Qt::DisplayRole).toString();
    return rows;
}

} // namespace

// Output arrives in chunks cut anywhere; the rows are its lines all the same.
TEST(OutputLines, ChunksBecomeLines) {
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
    for (const auto& c : cases) {
        OutputLines lines;
        for (const auto& chunk : c.chunks)
            lines.append(chunk);
        EXPECT_EQ(rowsOf(lines), c.rows) << c.name;
    }
}

TEST(OutputLines, ResetStartsOverAndAppendsGoOnFromThere) {
    OutputLines lines;
    lines.append(QStringLiteral("old\nunfinished"));
    lines.reset(QStringLiteral("new\npart"));
    lines.append(QStringLiteral(" two\nthree"));
    EXPECT_EQ(rowsOf(lines), (QStringList{"new", "part two", "three"}));
    lines.reset({});
    EXPECT_EQ(lines.rowCount(), 0);
    lines.append(QStringLiteral("fresh"));
    EXPECT_EQ(rowsOf(lines), QStringList{"fresh"});
}
