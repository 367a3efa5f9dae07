/*
 * Turns SIGTERM, SIGINT and SIGHUP into a stop request: the constructor blocks them and a watcher
 * thread reads them from a signalfd, so no asynchronous handler runs. While a TGeracao lives,
 * flagged under the mutex, the first signal is stored and the stop source is triggered; outside
 * one the watcher ends the process at once. After a generation the caller must call
 * TerminaSeRecebido, which ends the process by the stored signal. The destructor wakes the watcher
 * through an eventfd and joins it.
 */
#include "cli/Sinais.hpp"

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace cli {

namespace {

sigset_t SinaisVigiados() {
    sigset_t conjunto;
    sigemptyset(&conjunto);
    sigaddset(&conjunto, SIGTERM);
    sigaddset(&conjunto, SIGINT);
    sigaddset(&conjunto, SIGHUP);
    return conjunto;
}

void EscreveErro(const std::string& texto) {
    std::size_t feito = 0;
    while (feito < texto.size()) {
        const ssize_t n = ::write(STDERR_FILENO, texto.data() + feito, texto.size() - feito);
        if (n <= 0) {
            return;
        }
        feito += static_cast<std::size_t>(n);
    }
}

} // namespace

TSinaisDeParada::TSinaisDeParada() {
    const sigset_t conjunto = SinaisVigiados();
    ::pthread_sigmask(SIG_BLOCK, &conjunto, nullptr);
    // signalfd receives only signals that are blocked, which is why the mask is set first.
    FSinaisFd = ::signalfd(-1, &conjunto, SFD_CLOEXEC);
    FFimFd = ::eventfd(0, EFD_CLOEXEC);
    pthread_attr_t atributos;
    ::pthread_attr_init(&atributos);
    // It only waits: a small stack, so that it starts even when memory is
    // short.
    ::pthread_attr_setstacksize(&atributos, 256 * 1024);
    FVigiando = FSinaisFd >= 0 && FFimFd >= 0 &&
                ::pthread_create(&FVigia, &atributos, &TSinaisDeParada::Vigia, this) == 0;
    ::pthread_attr_destroy(&atributos);
    // Without both descriptors and the thread, the signals are unblocked again and keep their
    // default action.
    if (!FVigiando) {
        ::pthread_sigmask(SIG_UNBLOCK, &conjunto, nullptr);
    }
}

TSinaisDeParada::~TSinaisDeParada() {
    if (FVigiando) {
        const std::uint64_t um = 1;
        // Writing 1 makes the eventfd readable, which wakes the poll in Vigia so that it returns
        // and the join can finish.
        [[maybe_unused]] const ssize_t n = ::write(FFimFd, &um, sizeof um);
        ::pthread_join(FVigia, nullptr);
    }
    if (FSinaisFd >= 0) {
        ::close(FSinaisFd);
    }
    if (FFimFd >= 0) {
        ::close(FFimFd);
    }
    // A signal still pending now takes its ordinary course.
    const sigset_t conjunto = SinaisVigiados();
    ::pthread_sigmask(SIG_UNBLOCK, &conjunto, nullptr);
}

void* TSinaisDeParada::Vigia(void* sinais) {
    static_cast<TSinaisDeParada*>(sinais)->Vigia();
    return nullptr;
}

void TSinaisDeParada::Vigia() {
    std::array<pollfd, 2> fds = {{{FSinaisFd, POLLIN, 0}, {FFimFd, POLLIN, 0}}};
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            continue; // EINTR
        }
        // The end request is checked before any signal is read, so a signal that arrives together
        // with the destructor's wake is not acted on.
        if (fds[1].revents != 0) {
            return;
        }
        signalfd_siginfo info{};
        if (::read(FSinaisFd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
            continue;
        }
        const int sinal = static_cast<int>(info.ssi_signo);
        std::lock_guard trava(FMutex);
        if (!FEmGeracao) {
            // No temporary file exists outside a generation, and the mutex
            // keeps one from starting.
            TerminaPor(sinal, ".");
        }
        int nenhum = 0;
        // Only the first signal is kept: after SIGINT, a later SIGTERM neither changes the status
        // nor requests the stop again.
        if (FRecebido.compare_exchange_strong(nenhum, sinal)) {
            FFonte.request_stop();
        }
    }
}

void TSinaisDeParada::TerminaPor(int sinal, const char* complemento) {
    // The abbreviation has no "SIG" prefix, for example "TERM", and is null for an unknown number,
    // which prints "?".
    const char* nome = ::sigabbrev_np(sinal);
    EscreveErro(std::string("cargabal: interrompido por SIG") + (nome ? nome : "?") + complemento +
                "\n");
    // The default disposition is restored and only this signal is unblocked in the calling thread,
    // so raise ends the process as killed by it.
    std::signal(sinal, SIG_DFL);
    sigset_t so;
    sigemptyset(&so);
    sigaddset(&so, sinal);
    ::pthread_sigmask(SIG_UNBLOCK, &so, nullptr);
    ::raise(sinal);
    ::_exit(128 + sinal); // not reached: the default action ends the process
}

void TSinaisDeParada::TerminaSeRecebido(bool concluida) {
    const int sinal = FRecebido.load();
    // Zero means no signal arrived during the generation, and the call returns normally.
    if (sinal == 0) {
        return;
    }
    TerminaPor(sinal, concluida ? " depois de gravar a carga inteira."
                                : "; nenhum arquivo de carga foi substituído e os arquivos "
                                  "temporários foram removidos.");
}

TSinaisDeParada::TGeracao::TGeracao(TSinaisDeParada& sinais) : FSinais(sinais) {
    std::lock_guard trava(FSinais.FMutex);
    // Set under the mutex, so the watcher sees the flag either before the generation starts or
    // after it, never halfway.
    FSinais.FEmGeracao = true;
}

TSinaisDeParada::TGeracao::~TGeracao() {
    std::lock_guard trava(FSinais.FMutex);
    FSinais.FEmGeracao = false;
}

} // namespace cli
