// File lookup against real folders under a temporary resources folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/cocoa/CCAutoreleasePool.h"
#include "engine/cocoa/CCDictionary.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/resource_test_util.h"
#include "support/pipe_rescue.h"

using engine::CCFileUtils;
using engine::CCFileUtilsLinux;
using resource_test::TempFolder;
using resource_test::writeText;

namespace {

// Gives each test its own temporary folder with an existing "res/" for resources and a "data"
// folder that is only named. Lookups go through the shared file utils, whose roots are static, so
// both ends of a test reset them.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::CCPoolManager::sharedPoolManager()->push();
        // The closing slash matters: resource() and the tests append names straight to this
        // string.
        m_resources = m_temp / "res/";
        makeFolder(m_resources);
        // Purged before the shared object is fetched, so search paths and cached names of an
        // earlier test do not carry over.
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot(m_resources);
        CCFileUtilsLinux::setDataDirectory(m_temp / "data");
        files = CCFileUtils::sharedFileUtils();
    }
    void TearDown() override {
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceRoot("");
        CCFileUtilsLinux::setDataDirectory("");
        engine::CCPoolManager::sharedPoolManager()->pop();
    }

    // The path goes through a shell inside single quotes, so it must not contain one itself. The
    // result is not checked; a folder that could not be made shows up in the steps that use it.
    static void makeFolder(const std::string& path) { std::system(("mkdir -p '" + path + "'").c_str()); }
    // Writes a resource file, making its folders.
    std::string resource(const std::string& name, const std::string& text = "x") {
        const std::string path = m_resources + name;
        // The name may carry folders of its own. A slash is found even for a bare name, because
        // m_resources ends in one.
        makeFolder(path.substr(0, path.rfind('/')));
        writeText(path, text);
        return path;
    }

    TempFolder m_temp;
    std::string m_resources;
    // Not owned: this is the shared object, and the pointer must not be used after TearDown()
    // purges it.
    CCFileUtils* files = nullptr;
};

}  // namespace

TEST_F(FileUtilsTest, AbsoluteNamesComeBackUnchanged) {
    // The file does not exist; an absolute name is returned without looking for it.
    EXPECT_EQ(files->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    // A tilde is an ordinary first character here.
    EXPECT_FALSE(files->isAbsolutePath("~/file.png"));
    const std::string tilde = resource("~/file.png");
    EXPECT_EQ(files->fullPathForFilename("~/file.png"), tilde);
}

TEST_F(FileUtilsTest, SearchPathOrderDecides) {
    const std::string first = resource("first/x.png");
    const std::string second = resource("second/x.png");
    // Both folders hold an x.png, so only the order can decide. The names are given without a
    // slash here and with one below, and both forms reach the same folders.
    files->setSearchPaths({"first", "second"});
    EXPECT_EQ(files->fullPathForFilename("x.png"), first);
    EXPECT_EQ(files->cachedFullPathForFilename("x.png"), first);
    files->setSearchPaths({"second/", "first/"});
    // The name was cached under the old order a moment ago, so this also shows that setting new
    // search paths drops the cached results.
    EXPECT_EQ(files->cachedFullPathForFilename("x.png"), second);
    EXPECT_EQ(files->fullPathForFilename("x.png"), second);
    // A miss comes back unchanged.
    EXPECT_EQ(files->fullPathForFilename("missing.png"), "missing.png");
    EXPECT_EQ(files->cachedFullPathForFilename("missing.png"), "missing.png");
    // Another resources folder: the names are looked up there afresh.
    const std::string otherRoot = m_temp / "other/";
    makeFolder(otherRoot + "second");
    writeText(otherRoot + "second/x.png", "y");
    CCFileUtilsLinux::setResourceRoot(otherRoot);
    // Changing the root alone is enough to drop cached paths; the search paths stay and "second/"
    // is now tried under the new root.
    EXPECT_EQ(files->cachedFullPathForFilename("x.png"), otherRoot + "second/x.png");
}

// Sound effects keep the text they are handed while they play: later lookups, another search
// and purged entries leave it as it was, and each path is kept once.
TEST_F(FileUtilsTest, CachedPathsOutliveLaterLookupsAndSearchChanges) {
    const std::string first = resource("first/x.png");
    resource("second/x.png");
    files->setSearchPaths({"first"});
    files->fullPathForFilename("x.png");
    // Bound by reference, not copied: the checks below read the very text the file utils keep, so
    // it must not move or change while new names are added.
    const std::string& found = files->cachedFullPathForFilename("x.png");
    const std::string& missing = files->cachedFullPathForFilename("missing-a.png");
    // A second miss in between would overwrite the first if misses shared one buffer.
    EXPECT_EQ(files->cachedFullPathForFilename("missing-b.png"), "missing-b.png");
    files->setSearchPaths({"second"});
    files->fullPathForFilename("x.png");
    files->purgeCachedEntries();
    EXPECT_EQ(found, first);
    EXPECT_EQ(missing, "missing-a.png");
    // Addresses are compared, not text: asking again must give the same stored string rather than
    // a new copy.
    EXPECT_EQ(&files->cachedFullPathForFilename("missing-a.png"), &missing);
}

TEST_F(FileUtilsTest, AddAndRemoveSearchPathsAgainstTheCache) {
    const std::string later = resource("later/y.png");
    EXPECT_EQ(files->fullPathForFilename("y.png"), "y.png");
    files->addSearchPath("later");
    // The earlier miss does not stick: the same name is found as soon as a folder that holds it is
    // added.
    EXPECT_EQ(files->fullPathForFilename("y.png"), later);
    // Added without a slash and removed with one; both spellings name the same entry, as the miss
    // after the purge shows.
    files->removeSearchPath("later/");
    EXPECT_EQ(files->fullPathForFilename("y.png"), later);  // still cached
    files->purgeCachedEntries();
    EXPECT_EQ(files->fullPathForFilename("y.png"), "y.png");
}

TEST_F(FileUtilsTest, ListsAreNormalised) {
    files->setSearchPaths({"a", "b/"});
    // The empty entry stands for the resources folder itself. It is appended when the list has
    // none, and keeps its place when the list already has one, as in the next case.
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"a/", "b/", ""}));
    files->setSearchPaths({"", "c"});
    EXPECT_EQ(files->getSearchPaths(), (std::vector<std::string>{"", "c/"}));
    files->setSearchResolutionsOrder({"hd", ""});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    files->addSearchResolutionsOrder("sd");
    EXPECT_EQ(files->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "sd"}));
}

TEST_F(FileUtilsTest, ResolutionFoldersSitInsideTheNamesFolder) {
    // The parts are joined as search path, the name's own folder, resolution folder and file:
    // "640x1136/" + "ui/" + "hd/" + "bg.png".
    const std::string hd = resource("640x1136/ui/hd/bg.png");
    const std::string plain = resource("ui/bg.png");
    files->setSearchPaths({"640x1136/", "Sound/"});
    files->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(files->fullPathForFilename("ui/bg.png"), hd);
    files->setSearchResolutionsOrder({""});
    // With no resolution folder, neither "640x1136/ui/bg.png" nor "Sound/ui/bg.png" exists, so the
    // search reaches the empty entry appended to the search paths and finds the plain file.
    EXPECT_EQ(files->fullPathForFilename("ui/bg.png"), plain);
    // Absolute search paths work as well.
    const std::string outside = m_temp / "outside/z.png";
    makeFolder(m_temp / "outside");
    writeText(outside, "z");
    files->addSearchPath((m_temp / "outside").c_str());
    EXPECT_EQ(files->fullPathForFilename("z.png"), outside);
}

TEST_F(FileUtilsTest, NamesNeverLeaveTheResourcesFolder) {
    // A real file directly above the resources, so a name that climbs out would find it; a miss
    // below is therefore a refusal and not an absent file.
    writeText(m_temp / "secret.txt", "secret");
    EXPECT_EQ(files->fullPathForFilename("../secret.txt"), "../secret.txt");
    EXPECT_FALSE(files->isFileExist("../secret.txt"));
    // One step down and two up still ends one level above the root, so looking only at the start
    // of a name would not catch it.
    EXPECT_FALSE(files->isFileExist("sub/../../secret.txt"));
    // Nor above an absolute search path.
    files->addSearchPath(m_resources.c_str());
    EXPECT_EQ(files->fullPathForFilename("../secret.txt"), "../secret.txt");
    resource("ok.txt");
    EXPECT_TRUE(files->isFileExist("ok.txt"));
    // The length of 11 keeps the zero byte and ".png" in the name. A C file call would stop at the
    // zero and find "ok.txt", which exists.
    EXPECT_FALSE(files->isFileExist(std::string("ok.txt\0.png", 11)));
    EXPECT_FALSE(files->isFileExist(""));
    // Folders are not files.
    makeFolder(m_resources + "folder");
    EXPECT_FALSE(files->isFileExist("folder"));
    EXPECT_EQ(files->fullPathForFilename("folder"), "folder");

    // A name found nowhere is not read from the current folder in its place.
    writeText(m_temp / "secret.plist", "<plist><dict><key>k</key><string>v</string></dict></plist>");
    makeFolder(m_temp / "cwd");
    writeText(m_temp / "cwd/stray.txt", "stray");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir((m_temp / "cwd").c_str()), 0);
    // Starts at a value no read here gives, so the zero seen after a failure must have been
    // written by the call.
    unsigned long size = 99;
    // Both names would open if handed to the system as they are, since the current folder is now
    // "cwd". A failed lookup returns the name unchanged, so the reader has to tell that from a
    // found path.
    for (const char* name : {"../secret.txt", "stray.txt"}) {
        unsigned char* bytes = files->getFileData(name, "rb", &size);
        EXPECT_EQ(bytes, nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
        // Only matters when the check above has failed; deleting null does nothing.
        delete[] bytes;
    }
    engine::CCDictionary* dict = files->createCCDictionaryWithContentsOfFile("../secret.plist");
    EXPECT_EQ(dict, nullptr);
    CC_SAFE_RELEASE(dict);
    // Only EXPECT checks stand between the two folder changes, so a failing one does not leave the
    // process in the temporary folder.
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(FileUtilsTest, RelativeFiles) {
    // The folder is everything up to the last slash of the second name, and the first name is put
    // behind it. None of these files exist; this is work on text alone.
    EXPECT_STREQ(files->fullPathFromRelativeFile("a.png", "sheets/ui.plist"), "sheets/a.png");
    EXPECT_STREQ(files->fullPathFromRelativeFile("a.png", "ui.plist"), "a.png");
    EXPECT_STREQ(files->fullPathFromRelativeFile("a.png", "/abs/sheets/ui.plist"), "/abs/sheets/a.png");
    // Texture names from a sheet stay beside it.
    EXPECT_STREQ(files->fullPathFromRelativeFile("../../etc/passwd", "/abs/sheets/ui.plist"), "");
    // A refused name gives an empty string, unlike fullPathForFilename(), which hands a name back
    // unchanged when it finds nothing.
    EXPECT_STREQ(files->fullPathFromRelativeFile("/etc/passwd", "/abs/sheets/ui.plist"), "");
}

TEST_F(FileUtilsTest, LookupDictionaryFiles) {
    // The old and the new name both exist as files, so the path returned tells whether the
    // replacement was applied.
    const std::string logo = resource("logo-new.png");
    resource("logo.png");
    writeText(m_temp / "escape.png", "outside");
    const std::vector<unsigned char> v1 =
        resource_test::readFile(resource_test::dataFolder() + "lookup_v1.plist");
    const std::vector<unsigned char> v2 =
        resource_test::readFile(resource_test::dataFolder() + "lookup_v2.plist");
    resource_test::writeFile(m_resources + "lookup_v2.plist", v2);
    resource_test::writeFile(m_resources + "lookup_v1.plist", v1);

    files->loadFilenameLookupDictionaryFromFile("lookup_v2.plist");  // wrong version: ignored
    EXPECT_EQ(files->fullPathForFilename("logo.png"), m_resources + "logo.png");
    files->loadFilenameLookupDictionaryFromFile("lookup_v1.plist");
    // "logo.png" was looked up just before and its plain path cached; loading a dictionary must
    // drop that entry or the replacement would not show.
    EXPECT_EQ(files->fullPathForFilename("logo.png"), logo);
    EXPECT_EQ(files->getNewFilename("logo.png"), "logo-new.png");
    // A replacement pointing above the resources is not taken.
    EXPECT_EQ(files->getNewFilename("evil.png"), "evil.png");
    EXPECT_EQ(files->fullPathForFilename("evil.png"), "evil.png");
    files->loadFilenameLookupDictionaryFromFile("lookup_v2.plist");  // the old one stays
    EXPECT_EQ(files->getNewFilename("logo.png"), "logo-new.png");
    // Null takes the dictionary away and, with it, the path cached through the replacement.
    files->setFilenameLookupDictionary(nullptr);
    EXPECT_EQ(files->fullPathForFilename("logo.png"), m_resources + "logo.png");
}

TEST_F(FileUtilsTest, ReadingFiles) {
    resource("data/hello.txt", "hello world");
    unsigned long size = 99;
    // The bytes are an array the caller owns and frees with delete[]; size counts the file's bytes
    // only.
    unsigned char* bytes = files->getFileData("data/hello.txt", "rb", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(std::memcmp(bytes, "hello world", 11), 0);
    delete[] bytes;

    resource("empty.txt", "");
    bytes = files->getFileData("empty.txt", "rb", &size);
    // An empty file is a success with size 0, so callers must tell failure by the null pointer and
    // not by the size.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] bytes;

    makeFolder(m_resources + "folder.txt");
    // On Linux a folder can be opened for reading and fails only at the read, so opening
    // successfully is not proof of a file. The absolute names skip the search and put that case to
    // the reader directly.
    for (const std::string& name : {std::string("missing.txt"), std::string("folder.txt"),
                                    m_resources + "folder.txt", std::string("/proc/self")}) {
        size = 99;
        EXPECT_EQ(files->getFileData(name.c_str(), "rb", &size), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    EXPECT_EQ(files->getFileData(nullptr, "rb", &size), nullptr);
}

TEST_F(FileUtilsTest, ReadingZipEntries) {
    const std::string zip = resource_test::dataFolder() + "bundle.zip";
    unsigned long size = 0;
    unsigned char* bytes = files->getFileDataFromZip(zip.c_str(), "Dir/B.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, bytes + size), "beta");
    delete[] bytes;
    bytes = files->getFileDataFromZip(zip.c_str(), "a.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 60u);
    delete[] bytes;
    EXPECT_EQ(files->getFileDataFromZip(zip.c_str(), "dir/b.txt", &size),
              nullptr);  // names are case-sensitive
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(files->getFileDataFromZip(zip.c_str(), "none", &size), nullptr);
    EXPECT_EQ(files->getFileDataFromZip("", "a.txt", &size), nullptr);
    EXPECT_EQ(files->getFileDataFromZip(nullptr, "a.txt", &size), nullptr);
    // This file exists and opens, so the null comes from its contents not being an archive.
    const std::string text = resource("not.zip", "not a zip at all");
    EXPECT_EQ(files->getFileDataFromZip(text.c_str(), "a.txt", &size), nullptr);
}

TEST_F(FileUtilsTest, WritableAndDataFolders) {
    // Named only, a folder is not made (nor the data folder above it); asked for, it is.
    struct stat info;
    // Pairs the call that only names a folder with the one that also makes it; both must give the
    // same path.
    struct Folder {
        std::string (*named)();
        std::string (*made)();
    };
    for (const Folder& folder :
         {Folder{CCFileUtilsLinux::documentsFolder, CCFileUtilsLinux::getDocumentsPath},
          Folder{CCFileUtilsLinux::cachesFolder, CCFileUtilsLinux::getCachesPath}}) {
        const std::string path = folder.named();
        EXPECT_NE(stat(path.c_str(), &info), 0) << path;
        EXPECT_NE(stat((m_temp / "data").c_str(), &info), 0) << path;
        EXPECT_EQ(folder.made(), path);
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        // Removed so that the next pair also starts with no data folder at all.
        std::filesystem::remove_all(m_temp / "data");
    }

    const std::string writable = files->getWritablePath();
    // The writable path is the documents folder; asking for it creates it, since the loop has just
    // removed everything under "data".
    EXPECT_EQ(writable, m_temp / "data/Documents/");
    EXPECT_EQ(stat(writable.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(CCFileUtilsLinux::getCachesPath(), m_temp / "data/Caches/");
    EXPECT_EQ(CCFileUtilsLinux::getTemporaryPath(), m_temp / "data/tmp/");

    // Relative folders are taken from the current folder.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(m_temp.path().c_str()), 0);
    CCFileUtilsLinux::setDataDirectory("relative");
    CCFileUtilsLinux::setResourceRoot("res");
    // Full paths are expected although relative ones were set, so results do not depend on how the
    // folder was written.
    EXPECT_EQ(files->getWritablePath(), m_temp / "relative/Documents/");
    // Still written under the absolute m_resources, which is the same folder that "res" names from
    // here.
    resource("abs.txt");
    EXPECT_EQ(files->fullPathForFilename("abs.txt"), m_resources + "abs.txt");
    ASSERT_EQ(chdir(cwd), 0);

    // Without a data folder the XDG variables decide.
    CCFileUtilsLinux::setDataDirectory("");
    setenv("XDG_DATA_HOME", (m_temp / "xdg").c_str(), 1);
    // Here the files go straight into the application's folder under the XDG one, with no
    // "Documents/" level.
    EXPECT_EQ(files->getWritablePath(), m_temp / "xdg/lanternfall/");
    unsetenv("XDG_DATA_HOME");
}

// The names in a folder, sorted.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list.
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir() promises no order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileUtilsTest, AtomicWrites) {
    const std::string target = m_temp / "file.bin";
    ASSERT_TRUE(engine::ccWriteFileAtomically(target, "first", 5));
    ASSERT_TRUE(engine::ccWriteFileAtomically(target, "second", 6));
    EXPECT_EQ(resource_test::readFile(target), (std::vector<unsigned char>{'s', 'e', 'c', 'o', 'n', 'd'}));
    // Comparing the whole listing catches a leftover temporary file under any name. "res" comes
    // from SetUp(); "data" is absent because nothing has asked for it.
    EXPECT_EQ(folderNames(m_temp.path()), (std::vector<std::string>{"file.bin", "res"}));
}

// Every failed write says why in the system's words, and leaves the old file and no
// temporary file behind.
TEST_F(FileUtilsTest, FailedWritesGiveTheSystemsReasonAndKeepTheOldFile) {
    makeFolder(m_temp / "folder");
    writeText(m_temp / "plain", "a file");
    struct Case {
        std::string path;
        std::string reason;
    };
    // Each row fails for its own cause: no parent folder, a parent that is a file, a target that
    // is a folder, and two paths that do not name a file. The length 3 in the last row keeps its
    // zero byte.
    for (const Case& c :
         {Case{m_temp / "missing/file.bin", std::strerror(ENOENT)},
          Case{m_temp / "plain/file.bin", std::strerror(ENOTDIR)},
          Case{m_temp / "folder", std::strerror(EISDIR)}, Case{m_temp.path(), "not a file name"},
          Case{std::string("a\0b", 3), "not a file name"}}) {
        std::string reason;
        EXPECT_FALSE(engine::ccWriteFileAtomically(c.path, "x", 1, &reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    // The reason is optional; leaving it out must not change the result.
    EXPECT_FALSE(engine::ccWriteFileAtomically(m_temp / "missing/file.bin", "x", 1));

    // A full disk: the file-size limit makes the write fail half-way, as running out of
    // space does, for any user.
    const std::string target = m_temp / "save.bin";
    ASSERT_TRUE(engine::ccWriteFileAtomically(target, "old", 3));
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit also raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write returns EFBIG instead.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Of the 13 bytes only 4 fit, so the failure comes after a part is written. Only the soft
    // limit is lowered, which lets the process raise it again afterwards.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    const bool written = engine::ccWriteFileAtomically(target, "a longer text", 13, &reason);
    // Put back before any check runs, because the limit holds for the whole process, including
    // test output sent to a file. The outcome waits in a variable until then.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(resource_test::readFile(target), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(folderNames(m_temp.path()), (std::vector<std::string>{"folder", "plain", "res", "save.bin"}));
}

// A link planted at the target is never written through: the link is replaced, the file it
// points at is left as it was.
TEST_F(FileUtilsTest, AtomicWritesNeverFollowALink) {
    writeText(m_temp / "victim", "keep");
    ASSERT_EQ(symlink((m_temp / "victim").c_str(), (m_temp / "save.bin").c_str()), 0);
    ASSERT_TRUE(engine::ccWriteFileAtomically(m_temp / "save.bin", "new", 3));
    EXPECT_EQ(resource_test::readFile(m_temp / "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    struct stat info;
    // lstat() looks at the link itself. stat() would follow it and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat((m_temp / "save.bin").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(FileUtilsTest, StaleTemporaryFilesOfKilledSavesAreRemovedAndNothingElse) {
    const std::string folder = m_temp / "docs/";
    makeFolder(folder);
    writeText(folder + "userdata.bin", "save");
    writeText(folder + "victim", "keep");
    struct Case {
        std::string name;
        bool removed;
    };
    // The hidden form is a dot, a name, ".tmp-" and six letters or digits; "abc-ef" has the length
    // but not the characters. The older form needs its target beside it, and six characters are
    // not enough there: "backup" has six as well and stays.
    const Case cases[] = {
        {".userdata.bin.tmp-a1B2c3", true},  // ours
        {".leaderboard.arch.tmp-ZZZZZZ", true},
        {".x.tmp-abcdef", true},
        {"userdata.bin.Ab3xYz", true},     // an earlier build's, beside its target
        {"userdata.bin.backup", false},    // an ordinary suffix
        {"missing.bin.Ab3xYz", false},     // no target beside it
        {".userdata.bin.tmp-abc", false},  // too short a random part
        {".userdata.bin.tmp-abc-ef", false},
        {"userdata.bin.tmp-a1B2c3", false},  // not hidden
        {"notes.txt", false},
    };
    for (const Case& c : cases) writeText(folder + c.name, "x");
    ASSERT_EQ(symlink((folder + "victim").c_str(), (folder + ".link.tmp-Q1w2E3").c_str()), 0);
    makeFolder(folder + ".folder.tmp-Q1w2E3");
    // Four rows of the table and the link make 5. The link is removed without touching the file it
    // points at, and the folder stays although its name fits.
    EXPECT_EQ(engine::ccRemoveStaleTemporaryFiles(folder), 5);
    for (const Case& c : cases) {
        EXPECT_EQ(access((folder + c.name).c_str(), F_OK) != 0, c.removed) << c.name;
        // The name check sees no folder, so it recognises only the hidden form; the older form
        // cannot be judged without looking for its target.
        EXPECT_EQ(engine::ccIsTemporarySaveName(c.name), c.removed && c.name[0] == '.') << c.name;
    }
    EXPECT_EQ(resource_test::readFile(folder + "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(access((folder + ".folder.tmp-Q1w2E3").c_str(), F_OK), 0);
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(engine::ccRemoveStaleTemporaryFiles(m_temp / "absent/"), 0);
}

// Whatever sits where a data file should be, the read neither waits nor takes more than
// the cap: pipes, folders, devices, links (when refused) and oversized files are turned
// down with a reason, before a byte is read.
TEST_F(FileUtilsTest, DataFilesAreReadOnlyWhenTheyAreRegularFilesWithinTheirCap) {
    writeText(m_temp / "small.plist", "0123456789");
    ASSERT_TRUE(lftest::makePipe(m_temp / "pipe.plist"));
    makeFolder(m_temp / "folder.plist");
    ASSERT_EQ(symlink((m_temp / "small.plist").c_str(), (m_temp / "link.plist").c_str()), 0);
    // 80 MB that take no room: a sparse file.
    writeText(m_temp / "huge.plist", "");
    // 80 << 20 is 83886080 bytes, far above the cap of 1 << 20 = 1048576 used below.
    ASSERT_EQ(truncate((m_temp / "huge.plist").c_str(), 80 << 20), 0);

    struct Case {
        std::string path;
        bool followLinks;
        int error;
        std::string reason;
    };
    // An error of 0 marks the rows that succeed. The same link appears twice, so followLinks alone
    // decides its outcome. /dev/zero has no end, so reading it until the data stops would not
    // return.
    const Case cases[] = {
        {m_temp / "small.plist", false, 0, ""},
        {m_temp / "link.plist", true, 0, ""},
        {m_temp / "link.plist", false, ELOOP, "a symbolic link, not a file"},
        {m_temp / "pipe.plist", true, EINVAL, "not a regular file"},
        {m_temp / "folder.plist", true, EINVAL, "not a regular file"},
        {"/dev/zero", true, EINVAL, "not a regular file"},
        {m_temp / "huge.plist", true, EFBIG, "larger than 1048576 bytes"},
        {m_temp / "missing.plist", true, ENOENT, std::strerror(ENOENT)},
        {"", true, ENOENT, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        // Filled in beforehand to show that a failed read leaves the caller's bytes alone. The -1
        // below likewise shows that the error is set to 0 on success.
        std::string bytes = "before";
        std::string reason;
        int error = -1;
        bool ok = false;
        // Opening a pipe for reading normally blocks until someone writes to it, so each read runs
        // inside this guard. The lambda stores its results by reference and they are checked
        // afterwards.
        EXPECT_TRUE(lftest::returnsWithoutWaitingOnPipe(m_temp / "pipe.plist", [&] {
            ok = engine::ccReadDataFile(c.path, 1 << 20, &bytes, &reason, &error, c.followLinks);
        })) << c.path;
        EXPECT_EQ(ok, c.error == 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(bytes, ok ? "0123456789" : "before") << c.path;
    }
    std::string bytes;
    // The cap is inclusive: the file has 10 bytes, so 9 refuses it and 10 accepts it.
    EXPECT_FALSE(engine::ccReadDataFile(m_temp / "small.plist", 9, &bytes));
    EXPECT_TRUE(engine::ccReadDataFile(m_temp / "small.plist", 10, &bytes));

    // The engine's own whole-file read does not wait on a pipe either.
    unsigned long size = 99;
    unsigned char* data = nullptr;
    EXPECT_TRUE(lftest::returnsWithoutWaitingOnPipe(m_temp / "pipe.plist", [&] {
        // An absolute name skips the search, so the pipe itself reaches the reader.
        data = files->getFileData((m_temp / "pipe.plist").c_str(), "rb", &size);
    }));
    EXPECT_EQ(data, nullptr);
    delete[] data;
    EXPECT_EQ(size, 0u);
}

// The audio engine's loader thread asks for the resource root while the main thread may set
// it: every reader gets one of the roots, whole.
TEST_F(FileUtilsTest, TheResourceRootIsReadWholeWhileAnotherThreadSetsIt) {
    // The two roots differ in length and content, so a mixture of them would match neither and be
    // counted.
    const std::string first = m_temp / "first-resources-folder/";
    const std::string second = m_temp / "second-resources-folder-with-a-longer-name/";
    makeFolder(first);
    makeFolder(second);
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::string root = CCFileUtilsLinux::getResourceRoot();
            // The root from SetUp() is allowed too, since the reader may run before the first
            // change.
            if (root != first && root != second && root != m_resources) ++torn;
            ++reads;
        }
    });
    // At least 20000 changes are made, and more until the reader has done 1000 reads; otherwise a
    // thread that starts late could miss the changes and the test would prove nothing.
    for (int i = 0; i < 20000 || reads.load() < 1000; ++i) {
        CCFileUtilsLinux::setResourceRoot(i % 2 ? first : second);
    }
    // Must come before the join, as the reader leaves its loop only on this flag.
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
