// The export shared by the window and `cargabal exportar`: product rows from
// the database become load records, and the generator writes the files.
#pragma once

#include "app/UDM1.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace loja {

// A row that cannot become a load record; names the product and the value.
class EExportacao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The makes the window offers, in the order of its list.
inline constexpr std::array<std::string_view, 3> Marcas = {"Filizola", "Toledo", "Urano"};

// The model of a make's text, compared exactly; empty for any other text.
std::optional<cargabal::TZADeCargaBalModelo> ModeloDaMarca(std::string_view texto);

// The make whose name equals `texto` without regard to letter case.
std::optional<std::string_view> MarcaSemCaixa(std::string_view texto);

// `utf8` as UTF-16 into `destino`, reusing its buffer: a catalogue's texts
// come valid from the server and take a short path; anything else gets the
// general conversion, which substitutes what it cannot read.
void Utf16Em(std::string_view utf8, std::u16string& destino);

// The columns of the product query that an export reads into the records;
// a change anywhere else in a row cannot change a load file.
inline constexpr std::array<std::string_view, 6> ColunasLidas = {
    "codproduto", "descricao", "preco", "precofuturo", "validade", "unidademedida"};

// Clears `Produtos`, re-opens the product query with the future-price choice
// and appends one record per row. No file is written when a row is refused.
void CarregaProdutos(TDM1& dm, bool precoFuturo, cargabal::TZADeCargaBalItens& produtos);

// The rows of the product query, opened with the future-price choice (the
// server's errors come here, before anything else), read one at a time into
// one record that goes to a load: no list of products is held.
class TLinhasProdutos {
public:
    TLinhasProdutos(TDM1& dm, bool precoFuturo);
    ~TLinhasProdutos();
    TLinhasProdutos(const TLinhasProdutos&) = delete;
    TLinhasProdutos& operator=(const TLinhasProdutos&) = delete;

    // Every row to `carga`; a refused row throws EExportacao before `carga`
    // is concluded, so nothing is written.
    void Envia(cargabal::CargaEmGeracao& carga);

private:
    TConsulta& FConsulta;
    bool FPrecoFuturo;
};

// The whole export into `pasta` with the model already set on `gerador`.
void ExportaProdutos(TDM1& dm, cargabal::TZADeCargaBal& gerador, bool precoFuturo,
                     const std::string& pasta);

// The window's warning after a successful export whose files differ from the
// catalogue in a product's code or price: the first ten findings in the text,
// every one in the details.
struct TAvisoAchados {
    std::string Texto;
    std::string Detalhes;
};
std::optional<TAvisoAchados> AvisoDosAchados(const std::vector<cargabal::Achado>& achados);

} // namespace loja
