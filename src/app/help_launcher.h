#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

namespace mzws::session {
class Session;
}

namespace mzws::app {

// The places help is asked from; each passes its own topic text.
enum class HelpTopic {
  SoftwareSettings,
  BookSettings,
  Upgrade,
  FloatingWindow,
  Feedback,
  BatchImport,
  Annotation
};

// Opens the help book the program carries at a topic, by starting a new copy of the program
// with the help book's name in the work folder and the topic; that copy's start-up reads the
// help slot.
class HelpLauncher : public QObject {
  Q_OBJECT

 public:
  // Starts program with arguments in workingFolder; false when it cannot start.
  using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder)>;

  // program is the executable to start (the running one in the program).
  HelpLauncher(session::Session& session, std::filesystem::path program, QObject* parent = nullptr);

  // The parameter text after the help book's path, exactly as the command passes it.
  static QString topicText(HelpTopic topic);
  // The arguments the new copy is started with.
  QStringList arguments(HelpTopic topic) const;

  // Replaces the detached process start (tests record the call instead).
  void setStarter(Starter starter) { starter_ = std::move(starter); }

 public slots:
  // Starts the help at the topic; false when the program could not be started.
  bool showHelp(HelpTopic topic);

 private:
  session::Session& session_;
  std::filesystem::path program_;
  Starter starter_;
};

}  // namespace mzws::app
