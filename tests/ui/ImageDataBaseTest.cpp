/*
 * Tests TImageDataBase, a cache of images keyed by bare file name and loaded from a base folder.
 * AssignIMAGE copies either a cached image or a freshly loaded one into the target. A missing or
 * undecodable file leaves the target as it was and is not cached, so it is tried again next time,
 * while the exact name "EMPTY" clears the target. SetImageBasePath switches folders and empties
 * the cache. The fixture writes PNGs of distinct widths, so a width tells which file was loaded.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "common/ui/TImageDataBase.h"

namespace orn::ui {
namespace {

class ImageDataBaseTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The trailing '/' lets relative names be appended directly to form a path.
    QString root() const { return dir.path() + QLatin1Char('/'); }
    // A PNG whose width tells the images apart.
    void writePng(const QString& rel, int width) {
        // mkpath creates subfolders such as Buttons or 0409 before the image is saved.
        QDir().mkpath(QFileInfo(root() + rel).path());
        QImage image(width, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(root() + rel, "PNG"));
    }
    // A 7-pixel-wide image stands for the picture a widget already has; a width of 7 afterwards
    // shows that the target was kept.
    static QImage designImage() {
        QImage image(7, 7, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        return image;
    }
    QTemporaryDir dir;
};

TEST_F(ImageDataBaseTest, EmptyClearsTheTargetAndCachesNothing) {
    TImageDataBase db(dir.path());
    QImage target = designImage();
    db.AssignIMAGE(target, QStringLiteral("EMPTY"));
    EXPECT_TRUE(target.isNull());
    // Nothing was cached for "EMPTY".
    EXPECT_EQ(db.count(), 0);
    // Only the exact spelling is special.
    writePng(QStringLiteral("Empty"), 4);
    target = designImage();
    db.AssignIMAGE(target, QStringLiteral("Empty"));
    EXPECT_EQ(target.width(), 4);
}

TEST_F(ImageDataBaseTest, MissingOrEmptyFilesKeepTheDesignImageAndAreTriedAgain) {
    TImageDataBase db(dir.path());
    QImage target = designImage();
    db.AssignIMAGE(target, QStringLiteral("ok-n.png"));
    EXPECT_EQ(target.width(), 7);
    EXPECT_EQ(db.count(), 0);

    // A file that decodes to nothing is treated as missing.
    QFile empty(root() + QStringLiteral("ok-n.png"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    db.AssignIMAGE(target, QStringLiteral("ok-n.png"));
    EXPECT_EQ(target.width(), 7);
    EXPECT_EQ(db.count(), 0);

    writePng(QStringLiteral("ok-n.png"), 94);
    db.AssignIMAGE(target, QStringLiteral("ok-n.png"));
    EXPECT_EQ(target.width(), 94);
    ASSERT_EQ(db.count(), 1);
    EXPECT_EQ(db.entry(0)->ImagePath, root() + QStringLiteral("ok-n.png"));

    // Served from memory from now on, and the target got its own copy.
    QFile::remove(root() + QStringLiteral("ok-n.png"));
    // The file is gone and the target is repainted green, yet the next lookup is red and 94 wide:
    // it comes from the cache, which keeps its own copy.
    target.fill(Qt::green);
    QImage second;
    db.AssignIMAGE(second, QStringLiteral("ok-n.png"));
    EXPECT_EQ(second.width(), 94);
    EXPECT_EQ(second.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(ImageDataBaseTest, TheBareNameIsTheKeyWhateverTheSubFolder) {
    writePng(QStringLiteral("Buttons/min-1.png"), 24);
    writePng(QStringLiteral("min-1.png"), 50);
    TImageDataBase db(dir.path());
    QImage a, b;
    db.AssignIMAGE(a, QStringLiteral("min-1.png"), QStringLiteral("Buttons"));
    // Without a subfolder, the 24-wide image cached from Buttons is returned rather than the
    // 50-wide file in the root, and only one entry exists.
    db.AssignIMAGE(b, QStringLiteral("min-1.png"));
    EXPECT_EQ(a.width(), 24);
    EXPECT_EQ(b.width(), 24);
    EXPECT_EQ(db.count(), 1);
}

TEST_F(ImageDataBaseTest, NamesCompareCaseSensitively) {
    writePng(QStringLiteral("Close-1.png"), 24);
    writePng(QStringLiteral("close-1.png"), 30);
    TImageDataBase db(dir.path());
    QImage a, b;
    db.AssignIMAGE(a, QStringLiteral("Close-1.png"));
    db.AssignIMAGE(b, QStringLiteral("close-1.png"));
    EXPECT_EQ(a.width(), 24);
    EXPECT_EQ(b.width(), 30);
    // Two entries, one for each spelling of the name.
    EXPECT_EQ(db.count(), 2);
}

TEST_F(ImageDataBaseTest, AGivenPathIsPrefixedWithoutASeparator) {
    writePng(QStringLiteral("skinX-ok.png"), 11);
    TImageDataBase db(QStringLiteral("/nonexistent"));
    QImage target;
    // The given path is joined to the name as is: root + "skinX-" + "ok.png" names skinX-ok.png,
    // while the base path and the subfolder are not used.
    db.AssignIMAGE(target, QStringLiteral("ok.png"), QStringLiteral("ignored"), root() + QStringLiteral("skinX-"));
    EXPECT_EQ(target.width(), 11);
    EXPECT_EQ(db.IMAGE(QStringLiteral("ok.png")).width(), 11);  // cached under the bare name
    // IMAGE of a name that was never cached returns a null image.
    EXPECT_TRUE(db.IMAGE(QStringLiteral("nothing.png")).isNull());
}

TEST_F(ImageDataBaseTest, BasePathGetsOneTrailingSlashAndSwitchingEmptiesTheCache) {
    writePng(QStringLiteral("0409/ok-n.png"), 94);
    writePng(QStringLiteral("0804/ok-n.png"), 60);
    TImageDataBase db(dir.path() + QStringLiteral("/0409"));
    // A missing slash is added once; the "/0804/" given below already ends in one and is kept with
    // a single slash.
    EXPECT_EQ(db.ImageDBPath(), dir.path() + QStringLiteral("/0409/"));
    QImage before;
    db.AssignIMAGE(before, QStringLiteral("ok-n.png"));
    ASSERT_EQ(db.count(), 1);
    db.SetImageBasePath(dir.path() + QStringLiteral("/0804/"));
    EXPECT_EQ(db.ImageDBPath(), dir.path() + QStringLiteral("/0804/"));
    EXPECT_EQ(db.count(), 0);
    QImage after;
    db.AssignIMAGE(after, QStringLiteral("ok-n.png"));
    EXPECT_EQ(after.width(), 60);
    // Images handed out before the switch keep their 94-pixel picture after the cache is emptied.
    EXPECT_EQ(before.width(), 94);  // images already given out keep their pictures
}

}  // namespace
}  // namespace orn::ui
