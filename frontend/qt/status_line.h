// The window's status line: the file being converted with its place in the batch, or a message
// such as the batch's last word. A name too long for the line is elided in its middle ("…"), at
// letter boundaries, and the place "(3 of 120)" always stays whole. The whole text remains the
// line's accessible name, and each file and message is announced to screen readers.
#pragma once

#include <QLabel>
#include <QString>

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // A file begins: its name and its place in the batch ("(3 of 120)"; empty when none is shown).
  void show_file(const QString& name, const QString& place);
  // More files joined the batch of the file shown: only its place changes, without announcement.
  void update_place(const QString& place);
  // A message shown and announced as it is; when it cannot fit, letters go from its middle and
  // never a count (fit_message below).
  void show_message(const QString& text);

  // What the line says, never elided.
  QString full_text() const;
  // True while the line shows a file rather than a message.
  bool shows_file() const { return shows_file_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Fits the text to the line's width with the line's font.
  void lay_out();
  // Tells assistive technology that the line has something new to say.
  void announce();

  QString name_;   // the file's name, or the message
  QString place_;  // "(k of n)", or empty
  bool shows_file_ = false;
};

// `name` followed by `place`, the name elided in its middle so that the whole fits `width`
// pixels in `metrics`; the place is never cut. An empty place leaves the name alone on the line.
QString fit_name_and_place(const QString& name, const QString& place, const QFontMetrics& metrics,
                           int width);

// `text` fitted to `width` pixels in `metrics`: whole when it fits, else with letters gone from
// the middle of its stretches without a digit, so that every count stays (middle_elision.h).
QString fit_message(const QString& text, const QFontMetrics& metrics, int width);
