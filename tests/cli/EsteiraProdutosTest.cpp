// Reading records on one thread while another writes them: order, and which
// failure wins, must be those of one thread doing both.
#include "cli/EsteiraProdutos.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using cargabal::TZADeCargaBalItem;

// A reader of `quantos` records with codes 1, 2, …, failing after the last
// when `falhaNoFim`; counts what it managed to hand over. A record given
// back to be filled again must be as fresh as a new one.
std::function<void(const cli::EntregaRegistro&)> Leitor(int quantos, bool falhaNoFim,
                                                        int& entregues) {
    return [=, &entregues](const cli::EntregaRegistro& entrega) {
        std::unique_ptr<TZADeCargaBalItem> proximo;
        for (int i = 1; i <= quantos; ++i) {
            auto item = proximo ? std::move(proximo) : std::make_unique<TZADeCargaBalItem>();
            ASSERT_EQ(item->Codigo, 0);
            ASSERT_EQ(item->Descricao, u"");
            ASSERT_EQ(item->InformacaoExtra().Receita, u"");
            ASSERT_EQ(item->InformacaoExtra().Codigo, 0);
            item->Codigo = i;
            item->Descricao = u"um texto longo demais para caber no próprio objeto";
            item->InformacaoExtra().Receita = item->Descricao;
            proximo = entrega(std::move(item));
            ++entregues;
        }
        if (falhaNoFim) {
            throw std::runtime_error("falha do leitor");
        }
    };
}

TEST(LeEmDoisTempos, CadaRegistroChegaEmOrdemNoOutroFio) {
    std::vector<std::int64_t> codigos;
    std::thread::id fio;
    int entregues = 0;
    std::set<const void*> registros;
    cli::LeEmDoisTempos(Leitor(5000, false, entregues), [&](TZADeCargaBalItem& item) {
        codigos.push_back(item.Codigo);
        fio = std::this_thread::get_id();
        registros.insert(&item);
        // The destination may change the record; that must not reach its next use.
        item.InformacaoExtra().Codigo = 77;
    });
    ASSERT_EQ(codigos.size(), 5000u);
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        ASSERT_EQ(codigos[i], static_cast<std::int64_t>(i + 1));
    }
    EXPECT_NE(fio, std::this_thread::get_id());
    // Records are filled again: memory follows a few batches, not the file.
    EXPECT_LT(registros.size(), 2000u);
}

TEST(LeEmDoisTempos, AFalhaDoDestinoParaOLeitorEVemAntesDaDoLeitor) {
    struct Caso {
        int Registros;
        bool LeitorFalha;
        std::optional<int> DestinoFalhaEm;
        std::string Esperada; // the message thrown
        int Escritos;         // records the destination took in
    };
    const std::vector<Caso> casos = {
        // The destination fails early in an endless file: reading stops.
        {1'000'000, false, 300, "falha do destino", 300},
        // Both fail: the destination's record came first.
        {2000, true, 300, "falha do destino", 300},
        // Only the reader: every record before its fault was written first.
        {2000, true, std::nullopt, "falha do leitor", 2000},
    };
    for (const Caso& c : casos) {
        int entregues = 0;
        int escritos = 0;
        std::string mensagem;
        try {
            cli::LeEmDoisTempos(Leitor(c.Registros, c.LeitorFalha, entregues),
                                [&](TZADeCargaBalItem& item) {
                                    ++escritos;
                                    if (item.Codigo == c.DestinoFalhaEm) {
                                        throw std::runtime_error("falha do destino");
                                    }
                                });
        } catch (const std::runtime_error& e) {
            mensagem = e.what();
        }
        EXPECT_EQ(mensagem, c.Esperada) << c.Registros;
        EXPECT_EQ(escritos, c.Escritos) << c.Registros;
        // The reader runs ahead by a few batches at most.
        EXPECT_LT(entregues, 300 + 10'000) << c.Registros;
    }
}

} // namespace
