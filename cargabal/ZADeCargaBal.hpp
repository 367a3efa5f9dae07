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
    void Progresso(const std::u16string& Mensagem, int Atual, int Total);
    void ProgressoProduto(const TZADeCargaBalItem& Item, int Atual, int Total);

    // Calls the writer of `modelo` with the lists of its row.
    void Despacha(const DescricaoModelo& modelo, ListaLinhas* const* listas);
    // Walks the plan of writer `e` for `variante`, the lists given in the
    // writer's parameter order.
    void Escreve(Escritor e, std::optional<int> variante,
                 std::initializer_list<ListaLinhas*> parametros);

    // One writer per model family; each walks its plan.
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
};

// Display name of a model ("Toledo MGV5 Ver1" for modToledoMGV5Ver1).
std::u16string ModeloStr(TZADeCargaBalModelo Modelo);
// Enumerator name ("modFilizola"), for the command-line tool and messages.
std::string NomeEnumerador(TZADeCargaBalModelo Modelo);

} // namespace cargabal
