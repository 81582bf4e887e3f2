// A window's content in a scroll area that fills it.
#include "platform/ui/scrolling_content.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace platform::ui {
namespace {

const char* const kScrollingContent = "scrollingContent";

// Never smaller than its layout needs nor than a least size of its own: the scroll area lays
// it out at its least size hint when the window is smaller.
class ScrolledContent : public QWidget {
 public:
  ScrolledContent(QSize least, QWidget* parent) : QWidget(parent), least_(least) {}
  QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(least_); }

 private:
  QSize least_;
};

}  // namespace

QWidget* scrollingContent(QWidget* window, QSize least) {
  auto* area = new QScrollArea(window);
  area->setObjectName(kScrollingContent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);  // the keys and the focus order stay the content's
  auto* content = new ScrolledContent(least, area);
  area->setWidget(content);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  return content;
}

QSize contentLeastSize(const QWidget* window) {
  if (const auto* area = window->findChild<const QScrollArea*>(kScrollingContent, Qt::FindDirectChildrenOnly); area && area->widget())
    return area->widget()->minimumSizeHint().expandedTo(area->widget()->minimumSize());
  return window->minimumSizeHint().expandedTo(window->minimumSize());
}

}  // namespace platform::ui
