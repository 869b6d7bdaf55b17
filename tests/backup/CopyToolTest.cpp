// velmora-tool copy between data folders and a database server.

#include "CatalogRows.h"
#include "TempDatabaseTest.h"

#include <QFile>

#include <cstdlib>
#include <sys/wait.h>

namespace {

using namespace catalogrows;

class CopyToolTest : public OnEveryEngine<TempDatabaseTest> {
protected:
    // The target: the fixture's own catalog, a data folder or a server schema.
    QString Target() const {
        return OnServer() ? ServerWithSearchPath(server_, schema_) : folder_.path();
    }
    int Copy(const QString& source, const QString& extra = {}) const {
        const QString command =
            QStringLiteral("'%1' copy '%2' '%3' %4 >/dev/null 2>&1")
                .arg(QStringLiteral(VELMORA_TOOL_PATH), source, Target(), extra);
        const int status = std::system(QFile::encodeName(command).constData());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_P(CopyToolTest, RefusesATargetHoldingRowsUnlessToldToReplaceThem) {
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    {
        const auto file = OpenFolder(source.path());
        MakeTables(*file);
        ASSERT_EQ("", AddFigure(*file, QStringLiteral("Knight")));
    }
    MakeTables(*database_.Handle());
    ASSERT_EQ("", AddFigure(*database_.Handle(), QStringLiteral("Archer")));
    const QStringList before = Rows(*database_.Handle());

    EXPECT_EQ(3, Copy(source.path()));
    EXPECT_EQ(before, Rows(*database_.Handle()));
    EXPECT_EQ(0, Copy(source.path(), QStringLiteral("--replace")));
    EXPECT_EQ(Rows(*OpenFolder(source.path())), Rows(*database_.Handle()));
}

VELMORA_ON_EVERY_ENGINE(CopyToolTest);

TEST(CopyToolMessages, NameAServerWithoutItsPassword) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString said = folder.filePath(QStringLiteral("said.txt"));
    // Nothing listens on port 1: the connection fails at once.
    const QString command =
        QStringLiteral("'%1' copy 'postgresql://clubuser:s3cret-pw@127.0.0.1:1/club' '%2' "
                       ">'%3' 2>&1")
            .arg(QStringLiteral(VELMORA_TOOL_PATH), folder.filePath(QStringLiteral("to")), said);
    const int status = std::system(QFile::encodeName(command).constData());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(2, WEXITSTATUS(status));
    QFile file(said);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("postgresql://clubuser@127.0.0.1:1/club")) << text.constData();
    EXPECT_FALSE(text.contains("s3cret")) << text.constData();
}

} // namespace
