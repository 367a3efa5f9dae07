// The scale-load generator: the component that writes the load records of
// Registros.hpp as the load files of one scale model.
#pragma once

#include "cargabal/Achados.hpp"
#include "cargabal/ConfiguracaoNumerica.hpp"
#include "cargabal/Registros.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace cargabal {

class CargaEmGeracao;
class ListaLinhas;
enum class Escritor : int;
struct DescricaoModelo;

// Progress callback: message, current position, total.
using TZADeCargaBalProgresso =
    std::function<void(const std::u16string& Mensagem, int ProgressoAtual, int ProgressoTotal)>;

// The generator's own errors; the message is meant for the user as it stands.
class EZADeCargaBal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A strict generation refused the load: a number would be cut, a code repeats
// or a price is not positive. Nothing was written.
class ECargaRecusada : public EZADeCargaBal {
public:
    using EZADeCargaBal::EZADeCargaBal;
};

// The generator component: holds the products and writes the load files of
// the model chosen in Modelo.
class TZADeCargaBal {
public:
    TZADeCargaBal();
    ~TZADeCargaBal();
    TZADeCargaBal(const TZADeCargaBal&) = delete;
    TZADeCargaBal& operator=(const TZADeCargaBal&) = delete;

    TZADeCargaBalModelo Modelo = TZADeCargaBalModelo::modFilizola;
    TZADeAboutInfo AboutZADe = TZADeAboutInfo::ZADeAbout;
    TZADeCargaBalProgresso OnProgresso;
    // Separators used by the Urano writers; start from the process locale.
    ConfiguracaoNumerica Numeros = ConfiguracaoNumerica::DoLocale();
    // A stop asked for here (a signal, in the command-line tool) ends the
    // generation with EInterrompido before any file is replaced; once the
    // files are being renamed the set is finished first.
    std::stop_token Interrupcao;
    // A file whose bytes on disk are already the new ones is left untouched
    // (same inode and time), so that the scale's software, watching the
    // folder, sees only real changes. Off: every file is overwritten.
    bool SoSubstituiAlterados = false;
    // Refuse to write anything when a finding would change which product or
    // price reaches the scale (ECargaRecusada).
    bool Estrito = false;

    std::u16string ModeloStr() const;
    TZADeCargaBalItens& Produtos() { return *FProdutos; }
    const TZADeCargaBalItens& Produtos() const { return *FProdutos; }
    // Full paths (UTF-8) of the files written by the latest generation.
    const std::vector<std::string>& ArquivosGerados() const { return *FArquivosGerados; }
    // What the latest generation wrote differently from the records.
    const std::vector<Achado>& Achados() const { return FAchados; }

    // Writes the load files of Modelo into ADiretorio (a UTF-8 path).
    void GerarArquivos(const std::string& ADiretorio);

private:
    friend class CargaEmGeracao;

    void Progresso(const std::u16string& Mensagem, int Atual, int Total);
    void ProgressoProduto(const TZADeCargaBalItem& Item, int Atual, int Total);

    // Calls the writer of `modelo` with the lists of its row.
    void Despacha(const DescricaoModelo& modelo, ListaLinhas* const* listas);
    // Sets up the walk of the load being prepared (FEmPreparo): the plan of
    // writer `e` for `variante`, the lists in the writer's parameter order.
    void Escreve(Escritor e, std::optional<int> variante,
                 std::initializer_list<ListaLinhas*> parametros);

    // One writer per model family; each sets up the walk of its plan.
    void GerarFilizola(ListaLinhas* Itens, ListaLinhas* Setor, ListaLinhas* Nutricional,
                       ListaLinhas* Receita);
    void GerarToledo(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                     ListaLinhas* Tara, ListaLinhas* Fornecedor, ListaLinhas* Fracionador,
                     ListaLinhas* Conservacao, ListaLinhas* Setor, ListaLinhas* Teclado,
                     ListaLinhas* CampoExtra1, ListaLinhas* CampoExtra2, int Variante);
    void GerarToledoMGV7(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                         ListaLinhas* Tara, ListaLinhas* Fornecedor, ListaLinhas* Fracionador,
                         ListaLinhas* Conservacao, ListaLinhas* Setor, ListaLinhas* Teclado,
                         ListaLinhas* CampoExtra1, ListaLinhas* CampoExtra2, int Variante);
    void GerarTriunfo(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                      ListaLinhas* Tara, ListaLinhas* Fornecedor, ListaLinhas* Fracionador,
                      ListaLinhas* Conservacao, ListaLinhas* Setor, ListaLinhas* Teclado,
                      ListaLinhas* CampoExtra1, ListaLinhas* CampoExtra2, int Variante);
    void GerarUrano(ListaLinhas* Itens);
    void GerarUranoS(ListaLinhas* Itens);
    void GerarUranoURF32(ListaLinhas* Itens, ListaLinhas* Nutricional, ListaLinhas* Receita,
                         ListaLinhas* ProdutoNutricional, ListaLinhas* ProdutoReceita);
    void GerarRamuza(ListaLinhas* Itens);

    std::unique_ptr<TZADeCargaBalItens> FProdutos;
    std::unique_ptr<std::vector<std::string>> FArquivosGerados;
    std::vector<Achado> FAchados;
    // The load whose walk Despacha is setting up.
    CargaEmGeracao* FEmPreparo = nullptr;
};

// A load whose products are given one at a time (the rows of a query, the
// records of a stream): each product's lines are written in memory as it
// arrives, so that the caller may reuse one record, and nothing reaches the
// folder before Conclui. Settings, progress and results (ArquivosGerados,
// Achados) are those of the generator, which must outlive the load; a
// generator serves one load at a time.
class CargaEmGeracao {
public:
    // Sets up the model's walk. `TotalPrevisto` is the total the progress
    // reports; 0: unknown, and the progress then reports 0 as the total until
    // the end.
    CargaEmGeracao(TZADeCargaBal& Gerador, const std::string& ADiretorio, int TotalPrevisto = 0);
    ~CargaEmGeracao();
    CargaEmGeracao(const CargaEmGeracao&) = delete;
    CargaEmGeracao& operator=(const CargaEmGeracao&) = delete;

    // Writes the product's lines; may settle its information code.
    // EInterrompido once the generator's Interrupcao asks to stop.
    void Acrescenta(TZADeCargaBalItem& Item);
    int Quantidade() const;
    // Checks the folder (as GerarArquivos does first: the products' errors
    // come before the folder's), then saves the whole load; no product, a
    // refusal under Estrito or an interruption leave the folder as it was.
    // Once only.
    void Conclui();

private:
    friend class TZADeCargaBal;
    struct Estado;
    void Grava();

    TZADeCargaBal& FGerador;
    std::unique_ptr<Estado> F;
};

// Display name of a model ("Toledo MGV5 Ver1" for modToledoMGV5Ver1).
std::u16string ModeloStr(TZADeCargaBalModelo Modelo);
// Enumerator name ("modFilizola"), for the command-line tool and messages.
std::string NomeEnumerador(TZADeCargaBalModelo Modelo);

} // namespace cargabal
