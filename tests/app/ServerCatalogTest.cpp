// The program on a catalog on a database server: the start, the password
// the server asks for, "Catalog…", and one copy per user and server catalog.

#include "CatalogChoice.h"
#include "ConnectionText.h"
#include "DialogRunner.h"
#include "EngineConnection.h"
#include "EngineSql.h"
#include "InstanceChannel.h"
#include "SingleInstanceLock.h"
#include "TCatalogDialog.h"
#include "TDatabasePage.h"
#include "TDmsg.h"
#include "TFmain.h"
#include "TO_Figures.h"
#include "TO_genres.h"
#include "TO_producers.h"
#include "TempDatabaseTest.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ServerCatalog, PasswordIsNeverShownOrKept) {
    const struct {
        QString server, shown;
    } cases[] = {
        {"host=db.club password=s3cret dbname=figures", "host=db.club dbname=figures"},
        {"postgresql://ann:s3cret@db.club/figures", "postgresql://ann@db.club/figures"},
        {"postgresql://db.club/figures?password=s3cret&user=ann",
         "postgresql://db.club/figures?user=ann"},
        {"postgresql://db.club/figures?user=ann&password=s3cret",
         "postgresql://db.club/figures?user=ann"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shown, ConnectionText::WithoutPassword(c.server)) << c.server.toStdString();
        CatalogChoice::Store(c.server);
        EXPECT_EQ(c.shown, CatalogChoice::Stored());
    }
    CatalogChoice::Store({});
    EXPECT_EQ("", CatalogChoice::Stored());
}

// One lock and one channel per user and server catalog, however its string
// is written; never the data folder's.
TEST(ServerCatalog, SingleInstanceKeys) {
    QTemporaryDir root;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", root.path().toUtf8());
    const std::string figures = "postgresql://ann@db.club/figures";
    const QByteArray port = qgetenv("PGPORT");
    qunsetenv("PGPORT");
    const struct {
        std::string other;
        bool same;
    } cases[] = {
        {"host=db.club user=ann dbname=figures", true},
        {"  dbname=figures   user=ann host=db.club password=x", true},
        {"postgresql://ann@db.club/other", false},
        {"postgresql://bob@db.club/figures", false},
        {"postgresql://ann@db.club:5433/figures", false},
        // The defaults the server would be reached with anyway.
        {"postgresql://ann@db.club:5432/figures", true},
        {"host=db.club user=ann", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.same, InstanceChannel::NameForServer(figures) ==
                              InstanceChannel::NameForServer(c.other))
            << c.other;
        EXPECT_EQ(c.same, SingleInstanceLock::ServerLockFolder(figures) ==
                              SingleInstanceLock::ServerLockFolder(c.other))
            << c.other;
    }

    const std::string folder = QDir(root.path()).filePath("LDB").toStdString();
    SingleInstanceLock onFolder(folder);
    ASSERT_TRUE(onFolder.Acquire());
    SingleInstanceLock onServer(SingleInstanceLock::ServerLockFolder(figures));
    EXPECT_TRUE(onServer.Acquire());
    SingleInstanceLock again(SingleInstanceLock::ServerLockFolder(cases[0].other));
    EXPECT_FALSE(again.Acquire());
    SingleInstanceLock otherServer(SingleInstanceLock::ServerLockFolder(cases[2].other));
    EXPECT_TRUE(otherServer.Acquire());
    EXPECT_NE(InstanceChannel::NameFor(folder), InstanceChannel::NameForServer(figures));
    qputenv("XDG_RUNTIME_DIR", runtime);
    if (!port.isNull())
        qputenv("PGPORT", port);
}

// The window started from <temp>/bin on a schema of its own on the server
// VELMORA_TEST_PG names; the messages shown are recorded.
class ServerCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        admin_ = qEnvironmentVariable("VELMORA_TEST_PG");
        if (admin_.isEmpty())
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkdir("bin"));
        previous_ = QDir::currentPath();
        QDir::setCurrent(QDir(root_.path()).filePath("bin"));
    }
    void TearDown() override {
        window_.reset();
        CatalogChoice::Store({});
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
        for (const QString& schema : schemas_)
            Admin("drop schema " + schema + " cascade");
    }

    void Admin(const QString& sql) {
        QString error;
        const auto admin = EngineConnection::OpenServer(admin_, &error);
        ASSERT_TRUE(admin) << error.toStdString();
        ASSERT_EQ(0, admin->Exec(sql.toUtf8())) << admin->ErrorMessage().toStdString();
    }
    // A new schema (owned by role when given) and the catalog string on it.
    QString NewCatalog(const QString& role = {}) {
        const QString schema = "test_" + QUuid::createUuid().toString(QUuid::Id128);
        Admin("create schema " + schema + (role.isEmpty() ? "" : " authorization " + role));
        schemas_ << schema;
        QString server = admin_;
        if (!role.isEmpty())
            server.replace(QRegularExpression("user=\\w+"), "user=" + role);
        return ServerWithSearchPath(server, schema);
    }

    // Starts the window on catalog; password answers the password box
    // (nothing: Cancel). The messages shown, and the password boxes as
    // "title|label".
    QStringList Start(const QString& catalog, std::optional<QString> password = {}) {
        window_ = std::make_unique<TFmain>();
        window_->CommandLineCatalog = catalog;
        DialogRunner::ScopedHook recorder([&](QDialog& dialog) {
            if (auto* message = qobject_cast<TDmsg*>(&dialog))
                shown_ << message->Label->text();
            if (auto* box = qobject_cast<QInputDialog*>(&dialog)) {
                asked_ << box->windowTitle() + "|" + box->labelText();
                if (!password)
                    return int(QDialog::Rejected);
                box->setTextValue(*password);
            }
            return int(QDialog::Accepted);
        });
        window_->show();
        window_->FormActivate();
        return shown_;
    }

    bool ListsOpen() const {
        return window_->O_Figures1->Q1.Active() && window_->O_producers1->Q1.Active() &&
               window_->O_genres1->Q1.Active();
    }
    int Tables() const {
        return SqlScalar(window_->DB1, "select count(*) from information_schema.tables where "
                                       "table_schema = current_schema()")
            .toInt();
    }

    QString admin_;
    QStringList schemas_;
    QTemporaryDir root_;
    QString previous_;
    std::unique_ptr<TFmain> window_;
    QStringList shown_;
    QStringList asked_;
};

TEST_F(ServerCatalogTest, StartCreatesTheStructureAndOpensTheLists) {
    const QString catalog = NewCatalog();
    EXPECT_EQ(QStringList(), Start(catalog));
    EXPECT_TRUE(window_->isVisible());
    EXPECT_TRUE(window_->DB1.OnServer());
    EXPECT_EQ(6, Tables());
    EXPECT_TRUE(ListsOpen());
    EXPECT_EQ("Catalog: " + catalog, window_->CatalogPanel->text());
    // The data folder is there for archives and settings, without a catalog file.
    EXPECT_TRUE(QDir(root_.path()).exists("LDB"));
    EXPECT_FALSE(QFile::exists(QDir(root_.path()).filePath("LDB/velmora.db")));
}

TEST_F(ServerCatalogTest, PasswordTheServerAsksForIsAskedOrTheStartEnds) {
    const QString catalog = NewCatalog("velmora_pw");
    const struct {
        std::optional<QString> password;
        bool started;
    } cases[] = {{QString("velmora-pw-secret"), true}, {std::nullopt, false}};
    for (const auto& c : cases) {
        shown_.clear();
        asked_.clear();
        const QStringList shown = Start(catalog, c.password);
        EXPECT_EQ(QStringList{"Enter password|Password:"}, asked_);
        EXPECT_EQ(c.started, window_->isVisible());
        if (c.started) {
            EXPECT_EQ(QStringList(), shown);
            EXPECT_TRUE(ListsOpen());
            EXPECT_EQ(6, Tables());
        } else {
            ASSERT_EQ(2, shown.size());
            EXPECT_TRUE(shown[0].startsWith("Can not open the catalog on the server\n"))
                << shown[0].toStdString();
            EXPECT_EQ("Can not init the application", shown[1]);
        }
    }
}

TEST_F(ServerCatalogTest, CatalogButtonOpensAnotherCatalogOrKeepsTheOpenOne) {
    ASSERT_EQ(QStringList(), Start({}));
    const QString catalog = NewCatalog();
    const auto choose = [this](const QString& server) {
        DialogRunner::ScopedHook answer([&](QDialog& dialog) {
            if (auto* choice = qobject_cast<TCatalogDialog*>(&dialog)) {
                choice->E_server->setText(server);
                (server.isEmpty() ? choice->RB_folder : choice->RB_server)->setChecked(true);
            } else if (auto* message = qobject_cast<TDmsg*>(&dialog)) {
                shown_ << message->Label->text();
            }
            return int(QDialog::Accepted);
        });
        window_->TabSheet_BD_mgm->btn_catalog->click();
    };

    choose(catalog);
    EXPECT_EQ(QStringList(), shown_);
    EXPECT_EQ(catalog, window_->DB1.Server);
    EXPECT_EQ(catalog, CatalogChoice::Stored());
    EXPECT_EQ(6, Tables());
    EXPECT_TRUE(ListsOpen());

    choose("host=/nonexistent-socket-folder dbname=none");
    ASSERT_EQ(1, shown_.size());
    EXPECT_TRUE(shown_[0].startsWith("Can not open the catalog on the server\n"));
    EXPECT_EQ(catalog, window_->DB1.Server);
    EXPECT_EQ(catalog, CatalogChoice::Stored());
    EXPECT_TRUE(ListsOpen());

    shown_.clear();
    choose({});
    EXPECT_EQ(QStringList(), shown_);
    EXPECT_FALSE(window_->DB1.OnServer());
    EXPECT_EQ("", CatalogChoice::Stored());
    EXPECT_TRUE(ListsOpen());
    EXPECT_EQ("Catalog: this computer's data folder", window_->CatalogPanel->text());
}

} // namespace
