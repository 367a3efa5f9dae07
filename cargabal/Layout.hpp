// Record layouts as data: each record of a load file is a table of fields
// (first column, width, alignment, fill, decimals and where the value comes
// from), and each model's files are a plan of records per product. Writing,
// `cargabal layout` and the layout checks all walk these same tables.
#pragma once

#include "cargabal/Achados.hpp"
#include "cargabal/Codigos.hpp"
#include "cargabal/ConfiguracaoNumerica.hpp"
#include "cargabal/Membros.hpp"
#include "cargabal/NomesArquivos.hpp"
#include "cargabal/Registros.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cargabal {

class ListaLinhas;

// How the value becomes text before it is aligned in its field.
enum class FormatoCampo : std::uint8_t {
    Inteiro, // decimal digits, "-" in front when negative
    Valor,   // money times 10^decimais, fraction cut toward zero, as Inteiro
    Texto,   // the text as it stands
};

// Where the text sits in the field; the other side takes the fill. A text
// longer than the field keeps its first characters either way.
enum class AlinhamentoCampo : std::uint8_t { Esquerda, Direita };

enum class OrigemCampo : std::uint8_t { Membro, Constante, Calculado };

// What one line wrote differently from its record, kept only when the line
// is (a line equal to one already held is not written again).
struct AnotacoesLinha {
    std::vector<Achado> Achados; // Arquivo and Linha set when the line is kept
    std::string CodigoGravado;   // the "Codigo" field's bytes as written
    std::string PrecoGravado;    // the "ValorVenda" field's bytes as written
};

// What a computed field may look at: the product, its running number, the
// settled information code, the separators and the line written so far.
struct Contexto {
    const TZADeCargaBalItem& Item;
    int Numero = 0;
    std::int32_t CodigoInformacao = 0;
    ConfiguracaoNumerica Numeros{};
    // The buffer the line is written to (Windows-1252 bytes), from InicioLinha.
    const std::string* Linha = nullptr;
    AnotacoesLinha* Anotacoes = nullptr; // null: findings are not wanted
    std::size_t InicioLinha = 0;

    // The bytes of the line written so far.
    std::string_view LinhaAteAqui() const { return std::string_view(*Linha).substr(InicioLinha); }
};

// The value of a field before formatting. A text that is not a member's lives
// in the scratch text of the call that computed it.
struct ValorCampo {
    enum class Tipo : std::uint8_t { Inteiro, Moeda, Texto } Tipo = Tipo::Inteiro;
    std::int64_t Inteiro = 0;
    Currency Moeda{};
    std::u16string_view Texto;
};

using Calculo = ValorCampo (*)(const Contexto&, std::u16string& rascunho);

struct Campo;

// Reading a computed value back: the length of its text at the start of
// `texto` (the width unless it extends), with the members it came from put
// into `item`; -1 when the text cannot be such a value.
using Decodificacao = int (*)(std::u16string_view texto, const Campo& campo,
                              const Contexto& contexto, TZADeCargaBalItem& item);

struct Campo {
    std::string_view Nome; // the record member or the maker's term
    int Inicio = 1;        // first column, from 1
    int Largura = 0;
    FormatoCampo Formato = FormatoCampo::Texto;
    AlinhamentoCampo Alinhamento = AlinhamentoCampo::Esquerda;
    char16_t Preenchimento = u' ';
    int Decimais = 0;
    // Never cut: a longer value lengthens the record (Urano prices and sums).
    bool Estende = false;
    OrigemCampo Origem = OrigemCampo::Constante;
    const Membro* DoMembro = nullptr;
    std::u16string_view Constante;
    Calculo Calcula = nullptr;
    std::string_view Descricao; // what a computed value is
    TabelaCodigos Codigos;      // an enumeration member written as its code
    // A computed value that carries members or extends; without it a
    // computed field is only checked against what the walk would write.
    Decodificacao Decodifica = nullptr;
};

struct Registro {
    std::string_view Nome;
    int Tamanho = 0;       // characters without CR LF; the usual length when variable
    bool Variavel = false; // the length depends on the values
    std::span<const Campo> Campos;
};

// A private list of the walk: the keyboard lines that go in front of the key
// lines once every product is written.
inline constexpr int ListaTeclados = QuantidadeListas;
inline constexpr int QuantidadeDestinos = QuantidadeListas + 1;

using Condicao = bool (*)(const TZADeCargaBalItem&);

enum class ModoPasso : std::uint8_t {
    Acrescenta,           // always a new line
    AcrescentaSeAusente,  // unless an equal line (letter case aside) is held
    SeAnteriorAcrescentou // a new line, only when the step before added one
};

// Reading back: what makes Quando hold for a record that holds no member
// deciding it (Urano's nutrition record carries no nutrition value).
using Garantia = void (*)(TZADeCargaBalItem&);

struct Passo {
    int Lista; // a TipoLista or ListaTeclados
    const cargabal::Registro* Registro;
    Condicao Quando = nullptr; // null: every product
    ModoPasso Modo = ModoPasso::Acrescenta;
    Garantia Garante = nullptr;
};

// How the information code of the item and information records is found.
enum class InformacaoPlano : std::uint8_t {
    Nenhuma,       // not written
    ProprioCodigo, // the product's code; InformacaoExtra left as it is
    Acertada,      // settled per product before its first line
};

struct PlanoEscrita {
    InformacaoPlano Informacao = InformacaoPlano::Nenhuma;
    std::span<const Passo> Passos;
    // After the last product the keyboard lines go in front of the key list.
    bool MesclaTeclados = false;
    // A decimal separator that the scales read whatever the regional
    // settings say; u'\0': the regional one.
    char16_t DecimalFixo = u'\0';
};

// The lists of one walk by destination; a null list is never touched.
using DestinosCarga = std::array<ListaLinhas*, QuantidadeListas>;

using ProgressoDoProduto = std::function<void(const TZADeCargaBalItem&, int Atual, int Total)>;

// Where a walk records its findings, with the file name of each list.
struct DestinoAchados {
    std::vector<Achado>& Achados;
    std::array<std::string, QuantidadeListas> Arquivos;
};

// A walk of `plano` over products given one at a time: each product's lines
// go into the lists as it arrives, numbered from 1 in that order, so that the
// caller may reuse one record. Conclui, after the last product, puts the
// keyboard lines in front of the key list. A null plan writes nothing.
// With `achados` (which must outlive the walk), findings are recorded as in
// EscreveCarga.
class PercursoCarga {
public:
    PercursoCarga(const PlanoEscrita* plano, const DestinosCarga& listas,
                  const ConfiguracaoNumerica& numeros, DestinoAchados* achados = nullptr);
    ~PercursoCarga();
    PercursoCarga(const PercursoCarga&) = delete;
    PercursoCarga& operator=(const PercursoCarga&) = delete;

    // The walk may settle the product's information code on `item`.
    void Escreve(TZADeCargaBalItem& item);
    void Conclui();
    int Produtos() const;

private:
    struct Estado;
    std::unique_ptr<Estado> F;
};

// Writes every product's lines by the plan, then reports the product through
// `progresso` (may be empty). A null plan writes nothing and still reports.
// With `achados`, every value written differently from its record is added
// there, and so are repeated codes and prices that are not positive.
void EscreveCarga(const PlanoEscrita* plano, TZADeCargaBalItens& produtos,
                  const DestinosCarga& listas, const ConfiguracaoNumerica& numeros,
                  const ProgressoDoProduto& progresso, DestinoAchados* achados = nullptr);

// The separators that the plan's records use, and the information code that
// the walk gives the product (settling it when the plan says so).
ConfiguracaoNumerica SeparadoresDoPlano(const PlanoEscrita& plano,
                                        const ConfiguracaoNumerica& numeros);
std::int32_t CodigoInformacao(const PlanoEscrita& plano, TZADeCargaBalItem& item);

// One line of `registro` for the product in `contexto`, appended to `linha`
// as Windows-1252 bytes (a list's buffer: the line starts at its current
// end). Every field passes through one function that meets value and field,
// where a value written differently from the record is noticed.
void EscreveRegistro(std::string& linha, const Registro& registro, const Contexto& contexto,
                     std::u16string& rascunho);
// The same line as text, for the readers that compare what they read.
std::u16string LinhaDoRegistro(const Registro& registro, const Contexto& contexto);

// Sum of the widths; for a fixed-length record it equals Tamanho.
int TamanhoDosCampos(const Registro& registro);

// What a field holds, for people: the member path, the constant in quotes,
// or the description of the computed value.
std::string OrigemDoCampo(const Campo& campo);

// ---- Values that several layouts compute ---------------------------------

namespace calculo {
ValorCampo Numero(const Contexto& c, std::u16string& rascunho);
ValorCampo CodigoInformacao(const Contexto& c, std::u16string& rascunho);
} // namespace calculo

// ---- Makers of table rows ---------------------------------------------------

namespace campo {

constexpr Campo Base(std::string_view nome, int inicio, int largura, FormatoCampo formato,
                     AlinhamentoCampo alinhamento, char16_t preenchimento) {
    Campo c;
    c.Nome = nome;
    c.Inicio = inicio;
    c.Largura = largura;
    c.Formato = formato;
    c.Alinhamento = alinhamento;
    c.Preenchimento = preenchimento;
    return c;
}

// Whether a member of kind `tipo` can be written in `formato`: money and
// reals as values with decimals, the integer kinds (Booleano as 0 or 1, an
// enumeration as its ordinal) as integers, texts and codes as texts.
constexpr bool FormatoServe(FormatoCampo formato, TipoMembro tipo, bool comCodigos) {
    switch (formato) {
    case FormatoCampo::Valor:
        return tipo == TipoMembro::Moeda || tipo == TipoMembro::Real;
    case FormatoCampo::Inteiro:
        return tipo == TipoMembro::Inteiro16 || tipo == TipoMembro::Inteiro32 ||
               tipo == TipoMembro::Booleano || (tipo == TipoMembro::Enumeracao && !comCodigos);
    case FormatoCampo::Texto:
        return tipo == TipoMembro::Texto || (tipo == TipoMembro::Enumeracao && comCodigos);
    }
    return false;
}

// A field from a member. In a table (a constant expression) an unknown
// member or one of the wrong kind does not compile.
constexpr Campo DoMembro(Campo c, std::string_view membro, TabelaCodigos codigos = {}) {
    c.Origem = OrigemCampo::Membro;
    c.DoMembro = &MembroPorNome(membro);
    c.Codigos = codigos;
    if (!FormatoServe(c.Formato, c.DoMembro->Tipo, !codigos.empty())) {
        throw std::logic_error("formato do campo não serve ao tipo do membro");
    }
    return c;
}

// An integer member, right-aligned (fill "0" unless said otherwise).
constexpr Campo Inteiro(int inicio, int largura, std::string_view membro,
                        char16_t preenchimento = u'0') {
    return DoMembro(Base(membro, inicio, largura, FormatoCampo::Inteiro, AlinhamentoCampo::Direita,
                         preenchimento),
                    membro);
}

// An integer member's digits from the left, cut to the width.
constexpr Campo InteiroEsquerda(int inicio, int largura, std::string_view membro) {
    return DoMembro(
        Base(membro, inicio, largura, FormatoCampo::Inteiro, AlinhamentoCampo::Esquerda, u' '),
        membro);
}

// A money or real member with `decimais` places, right-aligned with zeros.
constexpr Campo Valor(int inicio, int largura, int decimais, std::string_view membro) {
    Campo c = DoMembro(
        Base(membro, inicio, largura, FormatoCampo::Valor, AlinhamentoCampo::Direita, u'0'),
        membro);
    c.Decimais = decimais;
    return c;
}

// A text member, left-aligned with blanks.
constexpr Campo Texto(int inicio, int largura, std::string_view membro) {
    return DoMembro(
        Base(membro, inicio, largura, FormatoCampo::Texto, AlinhamentoCampo::Esquerda, u' '),
        membro);
}

// A text member, right-aligned with the given fill.
constexpr Campo TextoDireita(int inicio, int largura, std::string_view membro,
                             char16_t preenchimento) {
    return DoMembro(Base(membro, inicio, largura, FormatoCampo::Texto, AlinhamentoCampo::Direita,
                         preenchimento),
                    membro);
}

// An enumeration member written as its code from `codigos`.
constexpr Campo Codigo(int inicio, int largura, std::string_view membro, TabelaCodigos codigos) {
    return DoMembro(
        Base(membro, inicio, largura, FormatoCampo::Texto, AlinhamentoCampo::Direita, u'0'), membro,
        codigos);
}

// A fixed text; its width is its length.
constexpr Campo Constante(int inicio, std::string_view nome, std::u16string_view texto) {
    Campo c = Base(nome, inicio, static_cast<int>(texto.size()), FormatoCampo::Texto,
                   AlinhamentoCampo::Esquerda, u' ');
    c.Constante = texto;
    return c;
}

// `largura` copies of `caractere`.
constexpr Campo Preenche(int inicio, int largura, std::string_view nome, char16_t caractere) {
    Campo c =
        Base(nome, inicio, largura, FormatoCampo::Texto, AlinhamentoCampo::Esquerda, caractere);
    c.Constante = {};
    return c;
}

// A value computed from the context.
constexpr Campo Calculado(int inicio, int largura, std::string_view nome, FormatoCampo formato,
                          AlinhamentoCampo alinhamento, char16_t preenchimento, Calculo calcula,
                          std::string_view descricao, int decimais = 0) {
    Campo c = Base(nome, inicio, largura, formato, alinhamento, preenchimento);
    c.Origem = OrigemCampo::Calculado;
    c.Calcula = calcula;
    c.Descricao = descricao;
    c.Decimais = decimais;
    return c;
}

// A computed field read back by `decodifica`.
constexpr Campo Decodificado(Campo c, Decodificacao decodifica) {
    c.Decodifica = decodifica;
    return c;
}

// A computed text that is never cut (see Campo::Estende).
constexpr Campo Estende(Campo c) {
    c.Estende = true;
    return c;
}

// The same field under another name, for a member that a layout uses with
// a meaning of its own.
constexpr Campo Nomeado(std::string_view nome, Campo c) {
    c.Nome = nome;
    return c;
}

// The product's running number in the load, from 1.
constexpr Campo Numero(int inicio, int largura) {
    return Calculado(inicio, largura, "Numero", FormatoCampo::Inteiro, AlinhamentoCampo::Direita,
                     u'0', calculo::Numero, "número do produto na carga, a partir de 1");
}

// The code that links a product to its information record.
constexpr Campo CodigoInformacao(int inicio, int largura) {
    return Calculado(inicio, largura, "CodigoInformacao", FormatoCampo::Inteiro,
                     AlinhamentoCampo::Direita, u'0', calculo::CodigoInformacao,
                     "InformacaoExtra.Codigo acertado (0 sem receita; o Codigo do produto "
                     "quando não informado)");
}

// Shifts every column of `campos` by `deslocamento`: one block declared once
// and placed in several records.
template <std::size_t N>
constexpr std::array<Campo, N> Desloca(const std::array<Campo, N>& campos, int deslocamento) {
    std::array<Campo, N> r = campos;
    for (Campo& c : r) {
        c.Inicio += deslocamento;
    }
    return r;
}

// The fields of several blocks, one after the other.
template <std::size_t... N> constexpr auto Junta(const std::array<Campo, N>&... blocos) {
    std::array<Campo, (N + ...)> r{};
    std::size_t i = 0;
    ((std::copy(blocos.begin(), blocos.end(), r.begin() + static_cast<std::ptrdiff_t>(i)),
      i += blocos.size()),
     ...);
    return r;
}

} // namespace campo

} // namespace cargabal
