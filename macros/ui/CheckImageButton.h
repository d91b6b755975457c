// An option check button of the macro manager: a skin picture for its state and the caption
// beside it.
#pragma once

#include <QCheckBox>
#include <QImage>

namespace orn::ui {

class TImageDataBase;

class TCheckImageButton : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckImageButton(const QString& text, QWidget* parent = nullptr);
    // normal: unchecked; hot: under the mouse; down: checked.
    void assignStateImages(TImageDataBase& db, const QString& normal, const QString& hot,
                           const QString& down, const QString& subPath = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QImage normal_, hot_, down_;
};

}  // namespace orn::ui
