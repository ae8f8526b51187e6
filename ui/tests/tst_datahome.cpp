// The register's folder for a start from the desktop menu: which folder the
// environment names, and how it is made and entered.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTest>

#include "DataHome.h"
#include "FolderFiles.h"
#include "support/ScratchFolder.h"

// Checks two steps of a desktop start: DataHomeFolder names a folder from XDG_DATA_HOME, HOME or
// the password entry, and EnterFolder makes that folder if needed and changes into it. EnterFolder
// returns an empty string on success and otherwise a text that tells the problem. Both work on
// state of the whole process, the environment and the current folder. The environment test
// therefore puts the variables back, and the folder tests work inside a scratch folder.
class TDataHomeTest : public QObject {
    Q_OBJECT

private slots:
    void folderFromTheEnvironment_data();
    void folderFromTheEnvironment();
    void madeWithItsParentsAndEntered();
    void existingFolderIsEntered();
    void fileInTheWayIsTold();
};

void TDataHomeTest::folderFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("dataHome");  // "-" for unset
    QTest::addColumn<QByteArray>("home");      // "-" for unset
    QTest::addColumn<QString>("folder");

    QTest::newRow("XDG_DATA_HOME") << QByteArray("/srv/data") << QByteArray("/home/u") << "/srv/data/zakromnik";
    QTest::newRow("unset: under HOME") << QByteArray("-") << QByteArray("/home/u") << "/home/u/.local/share/zakromnik";
    // A variable that is set but empty counts as unset. That is why "-" and not an empty value
    // marks the unset rows.
    QTest::newRow("empty: under HOME") << QByteArray("") << QByteArray("/home/u") << "/home/u/.local/share/zakromnik";
    // A relative path is not a base folder, and is ignored.
    QTest::newRow("relative: under HOME")
        << QByteArray("data") << QByteArray("/home/u") << "/home/u/.local/share/zakromnik";
    // Without HOME, the home folder is the one of the user's password entry.
    const passwd* user = ::getpwuid(::getuid());
    // getpwuid gives null when the user has no entry, and the row below reads pw_dir from the
    // result.
    QVERIFY(user != nullptr);
    QTest::newRow("HOME unset: the password entry's")
        << QByteArray("-") << QByteArray("-")
        << QString::fromLocal8Bit(user->pw_dir) + QStringLiteral("/.local/share/zakromnik");
}

void TDataHomeTest::folderFromTheEnvironment() {
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    // Asked separately, because qgetenv returns an empty value both for an unset variable and for
    // an empty one.
    const bool dataWasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    if (dataHome == "-")
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    if (home == "-")
        qunsetenv("HOME");
    else
        qputenv("HOME", home);
    // The result is only stored here. A failing QCOMPARE leaves the test at once, so comparing
    // before the variables are restored would pass the changed environment on to later rows.
    const QString found = QString::fromStdString(DataHomeFolder());
    if (dataWasSet)
        qputenv("XDG_DATA_HOME", savedData);
    else
        qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", savedHome);
    QCOMPARE(found, folder);
}

void TDataHomeTest::madeWithItsParentsAndEntered() {
    TScratchFolder scratch;
    const std::string folder = scratch.Path() + "/a/b/zakromnik";
    QCOMPARE(QString::fromStdString(EnterFolder(folder)), QString());
    // Entering means that the folder becomes the current one of the process, so relative file
    // names then resolve inside it.
    QCOMPARE(QDir::currentPath(), QString::fromStdString(folder));
    // Each folder made is the user's alone, as data folders are.
    for (const std::string& made : {scratch.Path() + "/a", folder}) {
        struct stat info {};
        QCOMPARE(::stat(made.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds. 0700 is asked of the topmost
        // new parent as well as of the folder itself.
        QCOMPARE(info.st_mode & 0777, 0700u);
    }
}

void TDataHomeTest::existingFolderIsEntered() {
    TScratchFolder scratch;
    const std::string folder = scratch.Path() + "/kept";
    // Made with a mode other than the 0700 of new folders, so that a change of permissions by
    // EnterFolder would show below.
    QCOMPARE(::mkdir(folder.c_str(), 0755), 0);
    QCOMPARE(QString::fromStdString(EnterFolder(folder)), QString());
    QCOMPARE(QDir::currentPath(), QString::fromStdString(folder));
    struct stat info {};
    QCOMPARE(::stat(folder.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0755u);  // left as it was
}

void TDataHomeTest::fileInTheWayIsTold() {
    TScratchFolder scratch;
    // The relative name puts the file into the current folder, which has to be the scratch folder
    // for it to block the path used below.
    WriteFile(QStringLiteral("share"), QByteArrayLiteral("not a folder"));
    const QString before = QDir::currentPath();
    const std::string problem = EnterFolder(scratch.Path() + "/share/zakromnik");
    QVERIFY(!problem.empty());
    // The message must name the path that is in the way. On failure QVERIFY2 prints the text
    // received.
    QVERIFY2(QString::fromStdString(problem).contains(QStringLiteral("/share")), problem.c_str());
    // A failed call leaves the current folder unchanged, even though part of the path exists.
    QCOMPARE(QDir::currentPath(), before);
}

QTEST_MAIN(TDataHomeTest)
#include "tst_datahome.moc"
