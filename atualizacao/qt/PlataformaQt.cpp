#include "atualizacao/qt/PlataformaQt.hpp"

#include "atualizacao/AbreArquivo.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace atualizacao::qt {

TThreadUIQt::TThreadUIQt() = default;

TThreadUIQt::~TThreadUIQt() {
    Encerra();
}

void TThreadUIQt::Encerra() {
    *FEncerrado = true;
}

void TThreadUIQt::Enfileira(std::function<void()> chamada) {
    QMetaObject::invokeMethod(
        &FContexto,
        [encerrado = FEncerrado, chamada = std::move(chamada)] {
            if (!*encerrado) {
                chamada();
            }
        },
        Qt::QueuedConnection);
}

void TThreadUIQt::ExecutaEEspera(std::function<void()> chamada) {
    if (QThread::currentThread() == FContexto.thread()) {
        chamada();
        return;
    }
    // Like a blocking queued call, but the wait ends when the application
    // is closing and the call will never run.
    auto feito = std::make_shared<std::promise<void>>();
    auto futuro = feito->get_future();
    Enfileira([chamada = std::move(chamada), feito] {
        try {
            chamada();
        } catch (...) {
        }
        feito->set_value();
    });
    const auto encerrado = FEncerrado;
    while (futuro.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (*encerrado) {
            return;
        }
    }
}

void TThreadUIQt::Aguarda(const std::function<void()>& trabalho) {
    QEventLoop laco;
    std::exception_ptr erro;
    std::atomic<bool> feito{false};
    std::thread executor([&] {
        try {
            trabalho();
        } catch (...) {
            erro = std::current_exception();
        }
        feito = true;
        // Posted to the loop's object: delivered once the loop runs, so the
        // end cannot be missed before exec starts.
        QMetaObject::invokeMethod(
            &laco, [&laco] { laco.quit(); }, Qt::QueuedConnection);
    });
    if (!feito) {
        laco.exec();
    }
    // The application closing also ends nested loops; the work still ends first.
    executor.join();
    QCoreApplication::removePostedEvents(&laco);
    if (erro) {
        std::rethrow_exception(erro);
    }
}

std::string TShellQt::Abre(const std::filesystem::path& arquivo) {
    TAbertura abertura{};
    FThreadUI.Aguarda([&] { abertura = AbreComXdgOpen(arquivo); });
    if (abertura.Situacao == TAbertura::TSituacao::SemXdgOpen &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo.string())))) {
        return {};
    }
    return abertura.Motivo;
}

void TShellQt::Avisa(const std::string& mensagem) {
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationName(),
                         QString::fromStdString(mensagem));
}

} // namespace atualizacao::qt
