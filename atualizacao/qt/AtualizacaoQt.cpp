/*
 * Owns the update command for the application. The API gets the given or default folder, the Qt
 * hand-over and shell, and a factory of status windows, and its running state is re-emitted as
 * Disponivel. Libera ends the hand-over before destroying the API, at application exit and again
 * in the destructor.
 */
#include "atualizacao/qt/AtualizacaoQt.hpp"

#include "atualizacao/qt/uStatusAtualizacaoAPI.hpp"

#include <QApplication>
#include <QMessageBox>

namespace atualizacao::qt {

TAtualizacaoQt::TAtualizacaoQt(QObject* dono, const IPastaPrograma* pasta) : QObject(dono) {
    setObjectName(QStringLiteral("AtualizacaoAPI"));
    FApi = std::make_unique<TAtualizacaoAPI>(
        TPlataformaAtualizacao{pasta != nullptr ? *pasta : FPastaAtualizador, FThreadUI, FShell,
                               [] { return std::make_unique<TFStatusAtualizacaoAPI>(); }});
    FApi->OnAndamento([this](bool emAndamento) { emit Disponivel(!emAndamento); });
    // Windows must go while the application still runs, and workers still
    // waiting for the UI thread must be let go before they are joined.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TAtualizacaoQt::Libera);
}

TAtualizacaoQt::~TAtualizacaoQt() {
    Libera();
}

void TAtualizacaoQt::Libera() {
    FThreadUI.Encerra();
    FApi.reset();
}

void TAtualizacaoQt::VerificarAtualizacao(QWidget* janela) {
    // After Libera the API is gone and the command does nothing.
    if (!FApi) {
        return;
    }
    try {
        FApi->VerificarAtualizacao();
    } catch (const std::exception& e) {
        QMessageBox::critical(janela, QApplication::applicationName(),
                              QString::fromStdString(e.what()));
    }
}

TAtualizacaoQt& AtualizacaoDaAplicacao() {
    // The lookup is by object name among qApp's direct children, so later calls get the first
    // instance, which qApp owns as its parent.
    auto* existente = qApp->findChild<TAtualizacaoQt*>(QStringLiteral("AtualizacaoAPI"),
                                                       Qt::FindDirectChildrenOnly);
    return existente != nullptr ? *existente : *new TAtualizacaoQt(qApp);
}

} // namespace atualizacao::qt
