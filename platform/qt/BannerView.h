#pragma once
// The banner control (bitmap 133): the picture at its natural size from the
// left edge; a control wider than the picture continues its last column, a
// narrower one shows the left part, as a bitmap control clips it.
#include <QImage>
#include <QWidget>

namespace platform {

class BannerView : public QWidget {
 public:
  explicit BannerView(QWidget* parent = nullptr);
  QSize sizeHint() const override { return picture_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace platform
