#include "app/Exportacao.hpp"

#include "app/Texto.hpp"
#include "cargabal/Formatacao.hpp"

#include <cstdint>
#include <limits>
#include <sstream>

namespace loja {

using cargabal::TZADeCargaBalModelo;
using cargabal::TZADeCargaBalTipoVenda;

std::optional<TZADeCargaBalModelo> ModeloDaMarca(std::string_view texto) {
    constexpr std::array<TZADeCargaBalModelo, Marcas.size()> modelos = {
        TZADeCargaBalModelo::modFilizola, TZADeCargaBalModelo::modToledo,
        TZADeCargaBalModelo::modUrano};
    for (std::size_t i = 0; i < Marcas.size(); ++i) {
        if (texto == Marcas[i]) {
            return modelos[i];
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> MarcaSemCaixa(std::string_view texto) {
    for (std::string_view marca : Marcas) {
        if (IgualSemCaixa(marca, texto)) {
            return marca;
        }
    }
    return std::nullopt;
}

void Utf16Em(std::string_view utf8, std::u16string& destino) {
    destino.resize(utf8.size()); // never more units than bytes
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            destino[n++] = b0;
            ++i;
            continue;
        }
        // Lead byte: the sequence's length and the least code point it may
        // stand for (a smaller one is an overlong form).
        const std::size_t tamanho = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                                    : b0 >= 0xE0 && b0 <= 0xEF ? 3
                                    : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                               : 0;
        constexpr std::array<char32_t, 5> Minimo = {0, 0, 0x80, 0x800, 0x10000};
        if (tamanho == 0 || i + tamanho > utf8.size()) {
            destino = cargabal::Utf16(utf8);
            return;
        }
        char32_t c = b0 & (0x7F >> tamanho);
        for (std::size_t k = 1; k < tamanho; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                destino = cargabal::Utf16(utf8);
                return;
            }
            c = (c << 6) | (b & 0x3F);
        }
        if (c < Minimo[tamanho] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            destino = cargabal::Utf16(utf8);
            return;
        }
        if (c >= 0x10000) {
            destino[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            destino[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            destino[n++] = static_cast<char16_t>(c);
        }
        i += tamanho;
    }
    destino.resize(n);
}

namespace {

std::int16_t Validade(const TCampo& campo, std::int32_t codigo) {
    const std::int64_t validade = campo.AsLargeInt();
    if (validade < std::numeric_limits<std::int16_t>::min() ||
        validade > std::numeric_limits<std::int16_t>::max()) {
        throw EExportacao("O produto " + std::to_string(codigo) + " tem validade " +
                          std::to_string(validade) +
                          ", fora do intervalo aceito pelas balanças (-32768 a 32767). "
                          "Nenhum arquivo foi gerado.");
    }
    return static_cast<std::int16_t>(validade);
}

cargabal::Currency Preco(const TCampo& campo, std::string_view coluna, std::int32_t codigo) {
    const double valor = campo.AsFloat();
    if (auto dinheiro = cargabal::Currency::DeDouble(valor)) {
        return *dinheiro;
    }
    std::ostringstream texto;
    texto << valor;
    throw EExportacao("O produto " + std::to_string(codigo) + " tem " + std::string(coluna) + " " +
                      texto.str() +
                      ", que não é um valor monetário válido. "
                      "Nenhum arquivo foi gerado.");
}

// Reads the columns of ColunasLidas and no other, each found by name once
// per run of the query (made at its first row, as a run without rows reads
// no column).
class LeitorProduto {
public:
    LeitorProduto(const TConsulta& q, bool precoFuturo)
        : FConsulta(q), FNomePreco(precoFuturo ? "precofuturo" : "preco"),
          FUnidade(q.Coluna("unidademedida")), FCodigo(q.Coluna("codproduto")),
          FDescricao(q.Coluna("descricao")), FPreco(q.Coluna(FNomePreco)),
          FValidade(q.Coluna("validade")) {}

    // The record may be the one of the previous row: every member a row or
    // the generator sets is set here.
    void Preenche(cargabal::TZADeCargaBalItem& item) const {
        item.ModeloEtiqueta = 1;
        item.Tipo = Campo(FUnidade, "unidademedida").Texto() == "KG"
                        ? TZADeCargaBalTipoVenda::tpvPeso
                        : TZADeCargaBalTipoVenda::tpvUnidade;
        item.Codigo = Campo(FCodigo, "codproduto").AsInteger();
        Utf16Em(Campo(FDescricao, "descricao").Texto(), item.Descricao);
        item.ValorVenda = Preco(Campo(FPreco, FNomePreco), FNomePreco, item.Codigo);
        item.Validade = Validade(Campo(FValidade, "validade"), item.Codigo);
        item.Setor().Codigo = 1;
        // The only member a walk settles; a new record starts from 0.
        item.InformacaoExtra().Codigo = 0;
    }

private:
    TCampo Campo(int coluna, std::string_view nome) const { return FConsulta.Campo(coluna, nome); }

    const TConsulta& FConsulta;
    std::string_view FNomePreco;
    int FUnidade, FCodigo, FDescricao, FPreco, FValidade;
};

// The reader of the current run, made at its first row.
const LeitorProduto& LeitorDe(std::optional<LeitorProduto>& leitor, const TConsulta& q,
                              bool precoFuturo) {
    if (!leitor) {
        leitor.emplace(q, precoFuturo);
    }
    return *leitor;
}

} // namespace

TLinhasProdutos::TLinhasProdutos(TDM1& dm, bool precoFuturo)
    : FConsulta(dm.QueryProduto), FPrecoFuturo(precoFuturo) {
    FConsulta.Close();
    FConsulta.ParamByName("precofuturo").SetAsBoolean(precoFuturo);
    // The rows are read once, forward: as a copy they cost a fraction of a
    // result each.
    FConsulta.Open(TConsulta::TLeitura::Copia);
}

TLinhasProdutos::~TLinhasProdutos() {
    // Rows left unread (a refused row, a failed load) must not keep a
    // statement running on the server.
    FConsulta.Close();
}

void TLinhasProdutos::Envia(cargabal::CargaEmGeracao& carga) {
    cargabal::TZADeCargaBalItem item;
    std::optional<LeitorProduto> leitor;
    for (FConsulta.First(); !FConsulta.Eof(); FConsulta.Next()) {
        LeitorDe(leitor, FConsulta, FPrecoFuturo).Preenche(item);
        carga.Acrescenta(item);
    }
}

void CarregaProdutos(TDM1& dm, bool precoFuturo, cargabal::TZADeCargaBalItens& produtos) {
    produtos.Clear();
    TLinhasProdutos linhas(dm, precoFuturo);
    TConsulta& q = dm.QueryProduto;
    try {
        std::optional<LeitorProduto> leitor;
        for (q.First(); !q.Eof(); q.Next()) {
            LeitorDe(leitor, q, precoFuturo).Preenche(produtos.New());
        }
    } catch (...) {
        // A refused row leaves no half-filled list behind for the generator.
        produtos.Clear();
        throw;
    }
}

void ExportaProdutos(TDM1& dm, cargabal::TZADeCargaBal& gerador, bool precoFuturo,
                     const std::string& pasta) {
    TLinhasProdutos linhas(dm, precoFuturo);
    cargabal::CargaEmGeracao carga(gerador, pasta);
    linhas.Envia(carga);
    carga.Conclui();
}

std::optional<TAvisoAchados> AvisoDosAchados(const std::vector<cargabal::Achado>& achados) {
    constexpr std::size_t primeiros = 10;
    const std::size_t graves = cargabal::Conta(achados).Graves();
    if (graves == 0) {
        return std::nullopt;
    }
    TAvisoAchados aviso;
    aviso.Texto = "Atenção: " + std::to_string(graves) +
                  (graves == 1 ? " valor chegou" : " valores chegaram") +
                  " à balança diferente do cadastro:\n" +
                  cargabal::ListaGraves(achados, primeiros) +
                  "\n\nCorrija o cadastro: um código maior que o campo da balança deve ser "
                  "encurtado no cadastro, não pelo programa.";
    if (graves > primeiros) {
        aviso.Detalhes = cargabal::ListaGraves(achados, graves);
    }
    return aviso;
}

} // namespace loja
