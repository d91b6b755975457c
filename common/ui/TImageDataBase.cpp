/*
 * Resolves skin images by name through a per-instance cache. AssignIMAGE and IMAGE first look the
 * name up in IMGDB. On a miss they build a file path from the base path, an optional sub-folder or
 * an explicit folder, then load the file and append it. Only images that load non-empty are
 * cached, so a failing name is retried on each request. SetImageBasePath empties the cache, so
 * after a folder switch every image is reloaded from the new folder when next requested.
 */
#include "common/ui/TImageDataBase.h"

#include <QFileInfo>

#include "common/storage/Paths.h"
#include "common/ui/SkinPaths.h"

namespace orn::ui {

namespace {

// Paths are joined to names by plain concatenation, so each base must end in '/': "/opt/skin"
// becomes "/opt/skin/".
QString withSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

}  // namespace

TImageDataBase::TImageDataBase()
    : FBasePath(withSlash(QString::fromStdString(programFolder().string()))) {}

TImageDataBase::TImageDataBase(const QString& path) { SetImageBasePath(path); }

void TImageDataBase::SetImageBasePath(const QString& path) {
    FBasePath = withSlash(path);
    // Entries from the old folder would still match by name in find, so they are dropped here.
    IMGDB.clear();
}

const TuiImageData* TImageDataBase::entry(int index) const {
    return index >= 0 && index < IMGDB.size() ? &IMGDB[index] : nullptr;
}

const TuiImageData* TImageDataBase::find(const QString& name) const {
    for (const TuiImageData& e : IMGDB)
        if (e.ImageName == name) return &e;  // exact, case-sensitive
    return nullptr;
}

const TuiImageData* TImageDataBase::load(const QString& name, const QString& fullPath) {
    if (!QFileInfo(fullPath).isFile()) return nullptr;
    QImage image(fullPath);
    // Failing here caches nothing, so the caller's target stays as it was.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return nullptr;
    IMGDB.append(TuiImageData{name, fullPath, image});
    // The pointer points into IMGDB and lasts only until the next append or clear, so callers copy
    // the image at once.
    return &IMGDB.back();
}

void TImageDataBase::AssignIMAGE(QImage& target, const QString& name, const QString& subPath,
                                 const QString& path) {
    if (name == QLatin1String("EMPTY")) {
        target = QImage();
        return;
    }
    const TuiImageData* hit = find(name);
    if (!hit) {
        QString full;
        if (!path.isEmpty()) {
            // An explicit path is used as given and must end in '/': "skin/" with "a.png" gives
            // "skin/a.png".
            full = path + name;
        } else {
            full = FBasePath;
            // Base "/x/", subPath "btn" and name "ok.png" give "/x/btn/ok.png".
            if (!subPath.isEmpty()) full += subPath + QLatin1Char('/');
            full += name;
        }
        hit = load(name, full);
    }
    if (hit) target = hit->Image.copy();
}

void TImageDataBase::AssignIMAGE(QPixmap& target, const QString& name, const QString& subPath,
                                 const QString& path) {
    if (name == QLatin1String("EMPTY")) {
        target = QPixmap();
        return;
    }
    QImage image;
    AssignIMAGE(image, name, subPath, path);
    // The pixmap is replaced only when an image was found, matching the image overload.
    if (!image.isNull()) target = QPixmap::fromImage(image);
}

QImage TImageDataBase::IMAGE(const QString& name, const QString& path) {
    if (const TuiImageData* hit = find(name)) return hit->Image;
    // No subPath is applied here, only the explicit path or the base.
    const TuiImageData* loaded = load(name, (path.isEmpty() ? FBasePath : path) + name);
    return loaded ? loaded->Image.copy() : QImage();
}

TImageDataBase& ImageDataBase() {
    // Built on first call as a function-local static.
    static TImageDataBase db(QString::fromStdString((imagesFolder() / "0409").string()));
    return db;
}

void SwitchImageDataBaseLanguage(TImageDataBase& db, const QString& languageId) {
    db.SetImageBasePath(
        QString::fromStdString(languageImageFolder(imagesFolder(), languageId.toStdString()).string()));
}

}  // namespace orn::ui
