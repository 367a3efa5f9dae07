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

    // Takes a complete record; gives back one to fill next, or null.
    std::unique_ptr<TZADeCargaBalItem> Entrega(std::unique_ptr<TZADeCargaBalItem> item) {
        if (!FTrabalho.joinable()) {
            FDestino(*item);
            return Renovado(std::move(item));
        }
        FAtual.push_back(std::move(item));
        if (FAtual.size() >= RegistrosPorLote) {
            Envia();
        }
        return Reusado();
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

    // A record written by the other thread, made new again in its memory.
    std::unique_ptr<TZADeCargaBalItem> Reusado() {
        if (FReuso.empty()) {
            std::lock_guard trava(FMutex);
            if (!FDevolvidos.empty()) {
                FReuso = std::move(FDevolvidos.front());
                FDevolvidos.pop_front();
            }
        }
        if (FReuso.empty()) {
            return nullptr;
        }
        auto item = std::move(FReuso.back());
        FReuso.pop_back();
        return Renovado(std::move(item));
    }

    static std::unique_ptr<TZADeCargaBalItem> Renovado(std::unique_ptr<TZADeCargaBalItem> item) {
        TZADeCargaBalItem* p = item.release();
        std::destroy_at(p);
        try {
            std::construct_at(p);
        } catch (...) {
            ::operator delete(p);
            throw;
        }
        return std::unique_ptr<TZADeCargaBalItem>(p);
    }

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
                }
                std::lock_guard trava(FMutex);
                FDevolvidos.push_back(std::move(lote));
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
    std::deque<Lote> FDevolvidos; // written, for the reader to fill again
    Lote FReuso;                  // the reader's own, taken from FDevolvidos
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
            return esteira.Entrega(std::move(item));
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
