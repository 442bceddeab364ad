// drag_source: a small window that, when pressed with the mouse, drags the files named on its
// command line (as file URLs, offering a copy) wherever the mouse is released. A test drives it
// with xdotool to make a real drag and drop between two programs.
//
//   drag_source X Y FILE...    places its window at X,Y; prints "dropped" or "refused" on stdout
//                              when the drag ends
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

class DragSource : public QLabel {
 public:
  explicit DragSource(QList<QUrl> urls)
      : QLabel(QStringLiteral("drag these files")), urls_(std::move(urls)) {
    setAlignment(Qt::AlignCenter);
    setWindowTitle(QStringLiteral("drag source"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
    std::fflush(stdout);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: drag_source X Y FILE...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QFile::decodeName(argv[i])));
  DragSource source(urls);
  source.resize(160, 80);
  source.move(QString::fromLatin1(argv[1]).toInt(), QString::fromLatin1(argv[2]).toInt());
  source.show();
  return application.exec();
}
