// The updater's platform interfaces implemented with Qt: queued and blocking
// hand-over to the UI thread, the desktop's "open" and message boxes.
#pragma once

#include "atualizacao/Plataforma.hpp"

#include <QObject>
#include <atomic>
#include <memory>

namespace atualizacao::qt {

// Create on the UI thread. After Encerra, calls not yet run are dropped and
// workers waiting for one are let go, so they can be joined at exit.
class TThreadUIQt final : public IThreadUI {
public:
    TThreadUIQt();
    ~TThreadUIQt() override;
    void Enfileira(std::function<void()> chamada) override;
    void ExecutaEEspera(std::function<void()> chamada) override;
    // Runs a nested event loop until `trabalho` ends on its thread.
    void Aguarda(const std::function<void()>& trabalho) override;
    void Encerra();

private:
    QObject FContexto;
    std::shared_ptr<std::atomic<bool>> FEncerrado = std::make_shared<std::atomic<bool>>(false);
};

// Opens through xdg-open, whose status tells when no program takes the file
// (the desktop's "open" only tells whether xdg-open started); without
// xdg-open, through QDesktopServices. Waits for the answer through
// `threadUI`, so the window keeps painting.
class TShellQt final : public IShell {
public:
    explicit TShellQt(IThreadUI& threadUI) : FThreadUI(threadUI) {}
    std::string Abre(const std::filesystem::path& arquivo) override;
    void Avisa(const std::string& mensagem) override;

private:
    IThreadUI& FThreadUI;
};

} // namespace atualizacao::qt
