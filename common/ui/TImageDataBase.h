// The skin image cache: loads each PNG of the skin once per name and copies it into the images
// of the windows. A missing or unreadable file is never an error: the target keeps its image.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QVector>

namespace orn::ui {

struct TuiImageData {
    QString ImageName;  // the name as requested: the cache key
    QString ImagePath;  // where it was loaded from
    QImage Image;       // never 0 x 0
};

class TImageDataBase {
public:
    // Base path = the folder of the running executable.
    TImageDataBase();
    explicit TImageDataBase(const QString& path);

    QString ImageDBPath() const { return FBasePath; }
    // Stores the path with a trailing '/' and empties the cache.
    void SetImageBasePath(const QString& path);

    // "EMPTY" clears the target. Otherwise the cached image of that exact name, else the file
    // path + name (when path is given) or base + subPath/ + name; a file that does not load into a
    // non-empty image leaves the target as it was and is tried again next time.
    void AssignIMAGE(QImage& target, const QString& name, const QString& subPath = {},
                     const QString& path = {});
    void AssignIMAGE(QPixmap& target, const QString& name, const QString& subPath = {},
                     const QString& path = {});
    // The image of that name (cached, or loaded and cached); a null image when none loads.
    QImage IMAGE(const QString& name, const QString& path = {});

    int count() const { return static_cast<int>(IMGDB.size()); }
    const TuiImageData* entry(int index) const;

private:
    const TuiImageData* find(const QString& name) const;
    const TuiImageData* load(const QString& name, const QString& fullPath);

    QString FBasePath;
    QVector<TuiImageData> IMGDB;
};

// The program's one instance; starts at images/0409/ of the installation.
TImageDataBase& ImageDataBase();
// Points the database at images/<languageId> when that folder exists, else images/0409.
void SwitchImageDataBaseLanguage(TImageDataBase& db, const QString& languageId);

}  // namespace orn::ui
