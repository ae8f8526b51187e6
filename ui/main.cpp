// Закромник: a register of goods kept in goods.txt in the current folder,
// or, with --data-home, in the user's data folder.
#include <csignal>
#include <cstdio>
#include <string>

#include <QApplication>

#include "AppIcon.h"
#include "DataHome.h"
#include "EndSignals.h"
#include "ErrorDisplay.h"
#include "GraphicalSession.h"
#include "Main.h"
#include "QtTranslation.h"
#include "RegisterLock.h"
#include "StandardDescriptors.h"
#include "StartOptions.h"
#include "Version.h"

namespace {

// Answers to the options that need no window: written before Qt starts.
int AnswerWithoutWindow(const TStartOptions& options) {
    if (options.Action == TStartAction::BadUsage) {
        std::fprintf(stderr, "zakromnik: %s\n%.*s", options.Problem.c_str(), static_cast<int>(kStartUsage.size()),
                     kStartUsage.data());
        return 2;
    }
    const std::string text =
        options.Action == TStartAction::Help ? std::string(kStartUsage) : std::string("zakromnik " ZAK_VERSION "\n");
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? 0 : 2;
}

void ShowStartError(const QString& text) { ShowErrorBox(nullptr, QStringLiteral("Ошибка"), text); }

}  // namespace

int main(int argc, char* argv[]) {
    if (!OpenClosedStandardDescriptors()) return 1;
    // Past a file-size limit a save fails with EFBIG and says so, instead of the signal ending the window.
    std::signal(SIGXFSZ, SIG_IGN);
    const TStartOptions options = ParseStartOptions(argc, argv);
    if (options.Action != TStartAction::Run) return AnswerWithoutWindow(options);
    if (!GraphicalSessionFound(options)) {
        std::fputs(NoGraphicalSessionLine(argv[0]).c_str(), stderr);
        return 1;
    }
    CatchEndSignals();

    QApplication application(argc, argv);
    // The application's name stays Qt's default, the executable's: the caption of its error boxes.
    IdentifyToTheDesktop();
    LoadQtTranslation(application);
    WatchEndSignals();

    if (options.DataHome) {
        const std::string folder = DataHomeFolder();
        const std::string problem = folder.empty() ? "no home folder is known" : EnterFolder(folder);
        if (!problem.empty()) {
            std::fprintf(stderr, "zakromnik: %s\n", problem.c_str());
            ShowStartError(QStringLiteral("Папка реестра недоступна: ") + QString::fromLocal8Bit(problem));
            return 1;
        }
    }
    // Held until the process ends; a register whose folder and file both cannot be locked is used unlocked,
    // and the window's own file errors tell of any trouble there.
    TRegisterLock lock;
    if (lock.State() == TRegisterLock::TState::HeldElsewhere) {
        ShowStartError(QStringLiteral("Реестр в этой папке уже открыт в другом окне."));
        return 1;
    }
    // The window loads the register while it is created, before it shows.
    TWindow window;
    // A signal during the load or its message box ends the program as closing the window would.
    if (EndSignalled()) return 0;
    CloseOnEndSignals(window);
    QObject::connect(&window, &TWindow::SaveEnded, &window, [&lock] { lock.Renew(); });
    window.show();
    QApplication::exec();
    return 0;
}
