#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "TempDir.h"
#include "ot/io/File.h"
#include "ot/io/FileIO.h"
#include "ot/io/FileNotFoundException.h"
#include "ot/io/IOException.h"

using ot::io::File;

TEST(File, Queries)
{
    TempDir dir;
    std::ofstream(dir.file("a.xml")) << "12345";
    File file(dir.file("a.xml"));
    EXPECT_TRUE(file.exists());
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.isDirectory());
    EXPECT_TRUE(file.canWrite());
    EXPECT_EQ(5, file.length());
    EXPECT_EQ("a.xml", file.getName());
    EXPECT_EQ(dir.path, file.getParent());

    File missing(dir.file("missing"));
    EXPECT_FALSE(missing.exists());
    EXPECT_FALSE(missing.canWrite());
    EXPECT_EQ(0, missing.length());
    EXPECT_TRUE(missing.list().empty());
    EXPECT_TRUE(file.list().empty()) << "a file lists nothing";

    EXPECT_EQ("", File("name.xml").getParent());
    EXPECT_EQ("./saves", File("./saves/game.xml").getParent());
    EXPECT_EQ("/", File("/etc").getParent());
    EXPECT_EQ(dir.path + "/x", File(dir.path, "x").getPath());
    EXPECT_EQ(dir.path + "/x", File(dir.path + "/", "x").getPath());
    EXPECT_EQ("/", File::separator);
    EXPECT_EQ('/', File::separatorChar);

    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    EXPECT_EQ(cwd, File::getCurrentDirectory());
}

TEST(File, ListMkdirsDelete)
{
    TempDir dir;
    File nested(dir.file("faces/sub/deeper"));
    EXPECT_TRUE(nested.mkdirs());
    EXPECT_TRUE(nested.isDirectory());
    EXPECT_TRUE(nested.mkdirs()) << "an existing directory is fine";
    std::ofstream(dir.file("faces/faces_a.xml")) << "x";

    std::vector<std::string> names = File(dir.file("faces")).list();
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"faces_a.xml", "sub"}), names);

    File(dir.file("faces/faces_a.xml")).deleteFile();
    EXPECT_FALSE(File(dir.file("faces/faces_a.xml")).exists());
    EXPECT_THROW(File(dir.file("faces/faces_a.xml")).deleteFile(), ot::io::IOException);
    EXPECT_THROW(File(dir.file("faces")).deleteFile(), ot::io::IOException) << "not empty";

    std::ofstream(dir.file("plain")) << "x";
    EXPECT_FALSE(File(dir.file("plain/sub")).mkdirs());
}

TEST(FileIO, ReadsWritesAndReportsFailures)
{
    TempDir dir;
    const std::string path = dir.file("settings.properties");
    const std::string text = "name = J\xC3\xBCrgen\nk = \xE2\x82\xAC\n";
    ot::io::writeFile(path, text);
    EXPECT_EQ(text, ot::io::readFileUtf8(path));
    EXPECT_EQ(text, ot::io::readFile(path));

    EXPECT_THROW(ot::io::readFileUtf8(dir.file("missing")), ot::io::FileNotFoundException);
    EXPECT_THROW(ot::io::readFile(dir.path), ot::io::IOException) << "a directory";
    EXPECT_THROW(ot::io::writeFile(dir.file("no/such/dir/file"), "x"), ot::io::IOException);
}

TEST(FileIO, MalformedUtf8IsAnIOExceptionNotAFileNotFound)
{
    TempDir dir;
    const std::string path = dir.file("bad");
    for (const std::string bad : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
        ot::io::writeFile(path, "key = " + bad + "\n");
        try {
            ot::io::readFileUtf8(path);
            ADD_FAILURE() << "accepted malformed input";
        } catch (const ot::io::FileNotFoundException&) {
            ADD_FAILURE() << "reported as missing";
        } catch (const ot::io::IOException&) {
        }
    }
    EXPECT_TRUE(ot::io::isValidUtf8("plain \xF0\x9F\x98\x80 \xC3\xA9"));
}

TEST(FileIO, AtomicWriteReplacesWholeOrLeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("vorlane.properties");
    ot::io::writeFile(path, "old = 1\n");
    chmod(path.c_str(), 0640);
    ot::io::writeFileAtomic(path, "new = 2\n");
    EXPECT_EQ("new = 2\n", ot::io::readFile(path));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777) << "the permissions of the replaced file stay";
    EXPECT_EQ(std::vector<std::string>{"vorlane.properties"}, File(dir.path).list()) << "no temporary left";

    if (geteuid() != 0) {
        // Without write access to the directory nothing may change.
        chmod(dir.path.c_str(), 0555);
        EXPECT_THROW(ot::io::writeFileAtomic(path, "lost"), ot::io::IOException);
        chmod(dir.path.c_str(), 0755);
        EXPECT_EQ("new = 2\n", ot::io::readFile(path));
    }
    EXPECT_THROW(ot::io::writeFileAtomic(dir.file("missing/x"), "x"), ot::io::IOException);
}
