// SIGTERM, SIGINT and SIGHUP while the tool writes a load: the generation is
// asked to stop, removes its temporary files (or finishes the renames it has
// begun), and only then does the process end with the signal's status, a
// message on standard error. Outside a generation the signal ends the
// process at once, as it always did.
#pragma once

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <stop_token>

namespace cli {

class TSinaisDeParada {
public:
    // Blocks the three signals in this thread (and so in the threads it
    // starts later) and watches them on a thread of its own. Where no thread
    // can be had (no memory left for its stack), the signals keep their
    // ordinary effect and the next run removes what a killed one left.
    TSinaisDeParada();
    ~TSinaisDeParada();
    TSinaisDeParada(const TSinaisDeParada&) = delete;
    TSinaisDeParada& operator=(const TSinaisDeParada&) = delete;

    // What the generator watches: set when a signal arrives during one.
    std::stop_token Parada() const { return FFonte.get_token(); }

    // While one lives, a signal asks the generation to stop.
    class TGeracao {
    public:
        explicit TGeracao(TSinaisDeParada& sinais);
        ~TGeracao();
        TGeracao(const TGeracao&) = delete;
        TGeracao& operator=(const TGeracao&) = delete;

    private:
        TSinaisDeParada& FSinais;
    };

    // When a signal arrived during the generation: the message and the end
    // of the process by that signal. `concluida`: the load was written.
    void TerminaSeRecebido(bool concluida);

private:
    static void* Vigia(void* sinais);
    void Vigia();
    [[noreturn]] static void TerminaPor(int sinal, const char* complemento);

    std::stop_source FFonte;
    std::mutex FMutex;
    bool FEmGeracao = false;
    std::atomic<int> FRecebido{0};
    int FSinaisFd = -1;
    int FFimFd = -1;
    pthread_t FVigia{};
    bool FVigiando = false;
};

} // namespace cli
