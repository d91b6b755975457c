// A push button drawn from three skin images (normal, hot, pressed) with its text on top. Without
// images it is an ordinary button styled by the style sheet.
#pragma once

#include <QImage>
#include <QPushButton>

namespace orn::ui {

class TImageDataBase;

class SkinButton : public QPushButton {
    Q_OBJECT
public:
    explicit SkinButton(const QString& text = {}, QWidget* parent = nullptr);

    void setStateImages(const QImage& normal, const QImage& hot, const QImage& down);
    // Takes the three images from the database; images that do not load leave the previous ones.
    void assignStateImages(TImageDataBase& db, const QString& normal, const QString& hot,
                           const QString& down, const QString& subPath = {});
    bool hasStateImages() const { return !normal_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fittedText(int width) const;
    QImage normal_, hot_, down_;
};

}  // namespace orn::ui
