#include "cli/EsteiraProdutos.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace cli {

namespace {

using cargabal::TZADeCargaBalItem;

// Large enough that the hand-over costs nothing per record, small enough
// that memory follows a few hundred records, not the file.
constexpr std::size_t RegistrosPorLote = 256;
constexpr std::size_t LotesNoCaminho = 4;

// Thrown into the reader once the destination has failed.
struct Parada {};

// Batches of records from the reader's thread to the writing thread.
class Esteira {
public:
    explicit Esteira(const std::function<void(TZADeCargaBalItem&)>& destino) : FDestino(destino) {
        FAtual.reserve(RegistrosPorLote);
        try {
            FTrabalho = std::thread([this] { Trabalha(); });
        } catch (const std::system_error&) {
            // One thread does both.
        }
    }
    // Without Termina (a failure in between): what is on the way is dropped.
    ~Esteira() {
        if (FTrabalho.joinable()) {
            Fecha(true);
            FTrabalho.join();
        }
    }
    Esteira(const Esteira&) = delete;
    Esteira& operator=(const Esteira&) = delete;

    void Entrega(std::unique_ptr<TZADeCargaBalItem> item) {
        if (!FTrabalho.joinable()) {
            FDestino(*item);
            return;
        }
        FAtual.push_back(std::move(item));
        if (FAtual.size() >= RegistrosPorLote) {
            Envia();
        }
    }

    // Waits until every record delivered reached the destination; the
    // destination's failure, if any.
    std::exception_ptr Termina() {
        if (FTrabalho.joinable()) {
            if (!FAtual.empty()) {
                try {
                    Envia();
                } catch (const Parada&) {
                }
            }
            Fecha(false);
            FTrabalho.join();
        }
        return FFalha;
    }

private:
    using Lote = std::vector<std::unique_ptr<TZADeCargaBalItem>>;

    void Envia() {
        std::unique_lock trava(FMutex);
        FMudou.wait(trava, [this] { return FCheios.size() < LotesNoCaminho || FFalha; });
        if (FFalha) {
            throw Parada{};
        }
        FCheios.push_back(std::exchange(FAtual, {}));
        trava.unlock();
        FMudou.notify_all();
        FAtual.reserve(RegistrosPorLote);
    }

    void Fecha(bool descarta) {
        {
            std::lock_guard trava(FMutex);
            FFim = true;
            FDescarta = descarta;
        }
        FMudou.notify_all();
    }

    // The next full batch; empty once the reader is done.
    Lote Proximo() {
        std::unique_lock trava(FMutex);
        FMudou.wait(trava, [this] { return !FCheios.empty() || FFim; });
        if (FDescarta || FCheios.empty()) {
            return {};
        }
        Lote lote = std::move(FCheios.front());
        FCheios.pop_front();
        trava.unlock();
        FMudou.notify_all();
        return lote;
    }

    void Trabalha() {
        try {
            for (Lote lote = Proximo(); !lote.empty(); lote = Proximo()) {
                for (auto& item : lote) {
                    FDestino(*item);
                    item.reset();
                }
            }
        } catch (...) {
            {
                std::lock_guard trava(FMutex);
                FFalha = std::current_exception();
            }
            FMudou.notify_all();
        }
    }

    const std::function<void(TZADeCargaBalItem&)>& FDestino;
    Lote FAtual;
    std::mutex FMutex;
    std::condition_variable FMudou;
    std::deque<Lote> FCheios;
    bool FFim = false;
    bool FDescarta = false;
    std::exception_ptr FFalha;
    std::thread FTrabalho;
};

} // namespace

void LeEmDoisTempos(const std::function<void(const EntregaRegistro&)>& le,
                    const std::function<void(TZADeCargaBalItem&)>& destino) {
    Esteira esteira(destino);
    std::exception_ptr leitura;
    try {
        le([&esteira](std::unique_ptr<TZADeCargaBalItem> item) {
            esteira.Entrega(std::move(item));
        });
    } catch (const Parada&) {
    } catch (...) {
        leitura = std::current_exception();
    }
    if (const std::exception_ptr falha = esteira.Termina()) {
        std::rethrow_exception(falha);
    }
    if (leitura) {
        std::rethrow_exception(leitura);
    }
}

} // namespace cli
