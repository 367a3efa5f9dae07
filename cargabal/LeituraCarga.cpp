/*
 * Reads a set of load files back into products by replaying the writing plan over their lines, and
 * reports where the files cannot have come from that plan. Leitor splits the files into lists, one
 * per list type, and checks each line alone against the records its list may hold. It then
 * simulates the walk: each item line starts a product, and each later step takes either the line
 * at its list's cursor or, for lists without repeats, a line found by its key. ConfereProduto
 * rewrites every taken line and compares it with the file. Reproduz writes all products again and
 * compares whole lists. LeCarga and VerificaCarga try joining by codes and taking records in walk
 * order, and keep the result that fits. Problems are kept one per file line.
 */
#include "cargabal/LeituraCarga.hpp"

#include "cargabal/Formatacao.hpp"
#include "cargabal/LeituraCampos.hpp"
#include "cargabal/LeituraLinhas.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/Modelos.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace cargabal {

namespace {

std::string SoNome(const std::string& caminho) {
    // Only '/' separates directories here, so a path without one is returned whole.
    const auto barra = caminho.find_last_of('/');
    return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

// The codes an item carries for the auxiliary records whose code is a
// member of their own: the item's member, then the record's.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> CodigosDoItem = {{
    {"CodigoTara", "Tara.Codigo"},
    {"CodigoFornecedor", "Fornecedor.Codigo"},
    {"CodigoFracionador", "Fracionador.Codigo"},
    {"CodigoConservacao", "Conservacao.Codigo"},
    {"CodigoExtra1", "Extra1.Codigo"},
    {"CodigoExtra2", "Extra2.Codigo"},
    {"CodigoInfoNutr", "Nutricional.Codigo"},
}};

const Membro* MembroDoItemPara(const Membro* doRegistro) {
    // The record's code member is matched by name to the item member that cites it. A member not
    // in the table has no citing member and gives nullptr.
    for (const auto& [item, registro] : CodigosDoItem) {
        if (doRegistro->Nome == registro) {
            return ProcuraMembro(item);
        }
    }
    return nullptr;
}

// A record as read: the settled information code stands for the member it
// comes from, so that reading it puts the code where the walk finds it.
struct RegistroLeitura {
    const Registro* Original = nullptr;
    // Owns the fields that Leitura's field span points at. FRegistros is a std::map, whose nodes
    // do not move, so the span stays valid as long as this vector is not resized after
    // PreparaRegistros.
    std::vector<Campo> Campos;
    Registro Leitura;
};

struct LinhaCarga {
    // Points into a line held by FLidas. Divide reserves FLidas for every file before filling it,
    // so these pointers are not disturbed by growth.
    const std::u16string* Texto = nullptr;
    std::size_t Numero = 0;
    bool ComProblema = false;
};

// The lines of one list of the walk, and how far reading has taken them.
struct ListaCarga {
    std::string Arquivo;
    std::vector<LinhaCarga> Linhas;
    std::size_t Cursor = 0;     // lists appended to always
    std::size_t Produzidas = 0; // lists without repeats, in walk order
    // One flag per line, set when some product has taken the line. SobrasEmOrdem reports unset
    // lines, and join mode uses the flags to prefer untaken records.
    std::vector<bool> Usada;
    // Lists without repeats: lines by their key's value as a field of the
    // product shows it (the item may hold the code cut to fewer digits).
    const Campo* Chave = nullptr;
    // Built lazily by Busca, one map per product field that carries the key. Each line's key
    // value, rewritten as that product field writes it, maps to the indexes of the lines holding
    // it.
    std::map<const Campo*, std::unordered_map<std::u16string, std::vector<std::size_t>>> PorChave;
    // The key column's raw text in each line, mapped to the indexes of those lines.
    std::unordered_map<std::u16string, std::vector<std::size_t>> PorTexto;
};

enum class Modo {
    Juncao, // auxiliary records joined to products by the codes they share
    Ordem,  // records given to products in the order the walk writes them
};

bool MesmoValor(const Membro& m, const TZADeCargaBalItem& a, const TZADeCargaBalItem& b) {
    // Values are compared through the reader of the member's own type, so currency, reals, texts
    // and integer-like members each compare in their stored form.
    switch (m.Tipo) {
    case TipoMembro::Moeda:
        return LeMoeda(m, a) == LeMoeda(m, b);
    case TipoMembro::Real:
        return LeReal(m, a) == LeReal(m, b);
    case TipoMembro::Texto:
        return LeTexto(m, a) == LeTexto(m, b);
    default:
        return LeInteiro(m, a) == LeInteiro(m, b);
    }
}

// The running number that a line holds, for checking it on its own.
int NumeroDaLinha(std::u16string_view linha, const Registro& r) {
    // The first field computed by calculo::Numero is read from its fixed position. A short line,
    // an unreadable value, or a value outside 1 to 999999999 gives 0.
    for (const Campo& c : r.Campos) {
        if (c.Origem == OrigemCampo::Calculado && c.Calcula == calculo::Numero) {
            const auto inicio = static_cast<std::size_t>(c.Inicio - 1);
            if (linha.size() >= inicio + static_cast<std::size_t>(c.Largura)) {
                const auto n =
                    InteiroDoTexto(linha.substr(inicio, static_cast<std::size_t>(c.Largura)), c);
                return n && *n > 0 && *n < 1'000'000'000 ? static_cast<int>(*n) : 0;
            }
        }
    }
    return 0;
}

// Holds the lists of one load and the products read from them. The constructor prepares the
// records and splits the lines. Callers then run ConfereLinhas, one or more Simula passes, and
// Reproduz. Each Simula resets cursors and usage but keeps the problems, so callers clear or
// restore them between passes.
class Leitor {
public:
    Leitor(TZADeCargaBalModelo modelo, std::span<const ArquivoCarga> arquivos,
           const ConfiguracaoNumerica& numeros, bool verificando)
        : FPlano(*DescricaoDe(modelo).Plano), FModelo(modelo),
          FNumeros(SeparadoresDoPlano(FPlano, numeros)), FVerificando(verificando) {
        // PreparaRegistros must run first: SeparaTeclados and IndexaChaves read through Leitura(),
        // which throws for a record not yet in FRegistros.
        PreparaRegistros();
        Divide(arquivos);
    }

    // Problems of single lines: the line layer's and those of the records.
    void ConfereLinhas();
    // Walks the plan over the lines; fills FProdutos.
    void Simula(Modo modo);
    // Whether writing FProdutos gives exactly the lines read.
    bool Reproduz();

    std::vector<Diagnostico>& Problemas() { return FProblemas; }
    void EsqueceProblemas() {
        // Both the list and the set of reported lines are cleared, so a later pass can report the
        // same lines again.
        FProblemas.clear();
        FLinhasComProblema.clear();
    }
    using EstadoProblemas =
        std::pair<std::vector<Diagnostico>, std::set<std::pair<std::string, std::size_t>>>;
    // A snapshot of the problems so far, used by VerificaCarga to start both simulations from the
    // same line checks.
    EstadoProblemas Estado() const { return {FProblemas, FLinhasComProblema}; }
    void Restaura(const EstadoProblemas& e) {
        FProblemas = e.first;
        FLinhasComProblema = e.second;
    }
    TZADeCargaBalItens& Produtos() { return FProdutos; }
    std::vector<const Membro*> MembrosLidos() const;

private:
    struct Atribuicao {
        const cargabal::Passo* Passo;
        const ListaCarga* Lista;
        std::size_t Linha;
        // When false, the line was already taken by another product and is shared. It is then
        // compared case-insensitively and not counted as new.
        bool Primeira; // the line is the product's own, not one it repeats
    };
    struct Produto {
        std::vector<Atribuicao> Linhas;
        // One trace for the whole product, so a member read in the item line and again in its link
        // lines must agree across all of them.
        Rastro Lidos;
    };

    void PreparaRegistros();
    void Divide(std::span<const ArquivoCarga> arquivos);
    void SeparaTeclados();
    void IndexaChaves();
    const RegistroLeitura& Leitura(const Registro* r) const { return FRegistros.at(r); }
    Contexto ContextoDe(const TZADeCargaBalItem& item, int numero) const;

    bool Aceita(const Passo& passo, const ListaCarga& lista, std::size_t indice,
                TZADeCargaBalItem& item, Produto& produto, int numero, bool repetida);
    bool Obrigatorio(const Passo& passo, const TZADeCargaBalItem& item,
                     const Produto& produto) const;
    std::optional<CampoLido> ChaveDoProduto(const ListaCarga& lista, const TZADeCargaBalItem& item,
                                            const Produto& produto) const;
    std::vector<std::size_t> Busca(ListaCarga& lista, const CampoLido& chave,
                                   const TZADeCargaBalItem& item);
    // One step for one product: true when it took a new line.
    bool Passa(const Passo& passo, bool anteriorAcrescentou, TZADeCargaBalItem& item,
               Produto& produto, int numero, Modo modo);
    bool PassaSemRepeticao(const Passo& passo, TZADeCargaBalItem& item, Produto& produto,
                           int numero, Modo modo);
    void FaltaRegistro(const Passo& passo, const Produto& produto);
    void PassosDoProduto(TZADeCargaBalItem& item, Produto& produto, int numero, Modo modo);
    void ConfereCodigosDoItem(const TZADeCargaBalItem& item, const Produto& produto);
    void SobrasEmOrdem(const ListaCarga& itens);
    void ConfereProduto(TZADeCargaBalItem& item, const Produto& produto, int numero);
    void Problema(const std::string& arquivo, std::size_t linha, std::size_t coluna,
                  std::string mensagem);
    bool TemProblema(const ListaCarga& lista, std::size_t i) const {
        // A line is damaged if the line layer marked it or a problem has already been reported for
        // its file and number.
        return lista.Linhas[i].ComProblema ||
               FLinhasComProblema.count({lista.Arquivo, lista.Linhas[i].Numero}) > 0;
    }
    void ConfereLinhasDaLista(const ListaCarga& lista,
                              const std::vector<const Registro*>& candidatos);

    const PlanoEscrita& FPlano;
    TZADeCargaBalModelo FModelo;
    ConfiguracaoNumerica FNumeros;
    bool FVerificando;
    std::map<const Registro*, RegistroLeitura> FRegistros;
    std::vector<LinhasLidas> FLidas;
    // Indexed by list type. ListaTeclados holds the keyboard lines that SeparaTeclados moves out
    // of the keyboard list's file.
    std::array<ListaCarga, QuantidadeDestinos> FListas;
    TZADeCargaBalItens FProdutos;
    std::vector<Diagnostico> FProblemas;
    std::set<std::pair<std::string, std::size_t>> FLinhasComProblema;
};

void Leitor::PreparaRegistros() {
    // The settled information code is stored in the item's Codigo when the plan uses the product's
    // own code, and in InformacaoExtra.Codigo otherwise.
    const Membro* destino = FPlano.Informacao == InformacaoPlano::ProprioCodigo
                                ? &MembroPorNome("Codigo")
                                : &MembroPorNome("InformacaoExtra.Codigo");
    for (const Passo& passo : FPlano.Passos) {
        // Several steps may share one record, and each record is prepared only once.
        if (FRegistros.count(passo.Registro) > 0) {
            continue;
        }
        RegistroLeitura& r = FRegistros[passo.Registro];
        r.Original = passo.Registro;
        r.Campos.assign(passo.Registro->Campos.begin(), passo.Registro->Campos.end());
        for (Campo& c : r.Campos) {
            // The computed information-code field becomes a plain member field. Reading it then
            // puts the code where ContextoDe takes it from when the line is rewritten.
            if (c.Origem == OrigemCampo::Calculado && c.Calcula == calculo::CodigoInformacao) {
                c.Origem = OrigemCampo::Membro;
                c.DoMembro = destino;
            }
        }
        r.Leitura = *passo.Registro;
        r.Leitura.Campos = r.Campos;
    }
}

void Leitor::Divide(std::span<const ArquivoCarga> arquivos) {
    const RegrasLinhas regras = RegrasDoModelo(FModelo);
    // Reserving for every file up front keeps FLidas from reallocating while LinhaCarga pointers
    // into earlier files are being taken.
    FLidas.reserve(arquivos.size());
    for (const ArquivoCarga& a : arquivos) {
        FLidas.push_back(DivideLinhas(a.Nome, a.Bytes, regras));
        const LinhasLidas& lidas = FLidas.back();
        // Line-layer problems become the reader's own, with the same one-per-line rule.
        for (const Diagnostico& d : lidas.Problemas) {
            Problema(d.Arquivo, d.Linha, d.Coluna, d.Mensagem);
        }
        ListaCarga& lista = FListas[static_cast<std::size_t>(a.Lista)];
        lista.Arquivo = a.Nome;
        // Files naming the same list append their lines in the order given, and the list keeps the
        // last file's name.
        for (const LinhaLida& l : lidas.Linhas) {
            lista.Linhas.push_back({&l.Texto, l.Numero, l.ComProblema});
        }
    }
    // A list that received no file still gets the model's file name, so messages about missing
    // records can name it.
    for (std::size_t i = 0; i < FListas.size(); ++i) {
        if (FListas[i].Arquivo.empty()) {
            FListas[i].Arquivo =
                NomeArquivo(FModelo, static_cast<TipoLista>(std::min<std::size_t>(i, 12)));
        }
    }
    SeparaTeclados();
    IndexaChaves();
}

// The keyboard lines stand in front of the key lines of the same file.
void Leitor::SeparaTeclados() {
    const Passo* teclado = nullptr;
    for (const Passo& p : FPlano.Passos) {
        // The last step on the keyboard list is the one whose record is used.
        teclado = p.Lista == ListaTeclados ? &p : teclado;
    }
    if (teclado == nullptr) {
        return;
    }
    ListaCarga& teclas = FListas[static_cast<std::size_t>(TipoLista::Teclado)];
    ListaCarga& teclados = FListas[ListaTeclados];
    teclados.Arquivo = teclas.Arquivo;
    std::size_t n = 0;
    // Leading lines of the keyboard file that read structurally as the keyboard record move to
    // their own list. The first line that does not read that way ends the run, and it and all
    // later lines stay as key lines.
    for (; n < teclas.Linhas.size(); ++n) {
        TZADeCargaBalItem rascunho;
        Rastro rastro;
        if (!LeRegistro(*teclas.Linhas[n].Texto, Leitura(teclado->Registro).Leitura,
                        ContextoDe(rascunho, 0), rascunho, false, rastro)
                 .Lido) {
            break;
        }
    }
    teclados.Linhas.assign(teclas.Linhas.begin(), teclas.Linhas.begin() + n);
    teclas.Linhas.erase(teclas.Linhas.begin(), teclas.Linhas.begin() + n);
}

void Leitor::IndexaChaves() {
    for (const Passo& p : FPlano.Passos) {
        ListaCarga& lista = FListas[static_cast<std::size_t>(p.Lista)];
        // Usage flags are sized here once per list, before any simulation. Simula resets them
        // again.
        lista.Usada.assign(lista.Linhas.size(), false);
        if (p.Modo != ModoPasso::AcrescentaSeAusente) {
            continue;
        }
        // For lists without repeats, the key is the first member field of the read record, which
        // may be the converted information code.
        for (const Campo& c : Leitura(p.Registro).Campos) {
            if (c.Origem == OrigemCampo::Membro) {
                lista.Chave = &c;
                break;
            }
        }
    }
}

// The lines whose key is the product's: the key written as the product's own
// field writes it, or the product's value written as the key field writes it
// (either field may have cut the code).
std::vector<std::size_t> Leitor::Busca(ListaCarga& lista, const CampoLido& chave,
                                       const TZADeCargaBalItem& item) {
    // The key's position comes from the list's key field. Inicio counts from 1, and a line too
    // short for it has no key.
    const auto inicio = static_cast<std::size_t>(lista.Chave->Inicio - 1);
    const auto largura = static_cast<std::size_t>(lista.Chave->Largura);
    auto chaveDa = [&](std::size_t i) -> std::optional<std::u16string> {
        const std::u16string& t = *lista.Linhas[i].Texto;
        return t.size() >= inicio + largura ? std::optional(t.substr(inicio, largura))
                                            : std::nullopt;
    };
    const auto [indice, novo] = lista.PorChave.try_emplace(chave.Origem);
    if (novo) {
        for (std::size_t i = 0; i < lista.Linhas.size(); ++i) {
            const auto texto = chaveDa(i);
            // Each line's key is read as an integer and stored through the product field's member,
            // then rendered as that field writes it. Values outside int32 are left out.
            const auto v = texto ? InteiroDoTexto(*texto, *lista.Chave) : std::nullopt;
            if (v && *v >= INT32_MIN && *v <= INT32_MAX) {
                TZADeCargaBalItem rascunho;
                GravaInteiro(*chave.Origem->DoMembro, rascunho, *v);
                indice->second[TextoDoCampo(*chave.Origem, rascunho)].push_back(i);
            }
        }
    }
    if (lista.PorTexto.empty()) {
        for (std::size_t i = 0; i < lista.Linhas.size(); ++i) {
            if (const auto texto = chaveDa(i)) {
                lista.PorTexto[*texto].push_back(i);
            }
        }
    }
    TZADeCargaBalItem rascunho;
    // The product's value for its own member is stored in the key field's member and rendered as
    // the key field writes it. This catches lines where the product's field cut the code and the
    // key did not.
    GravaInteiro(*lista.Chave->DoMembro, rascunho, LeInteiro(*chave.Origem->DoMembro, item));
    std::vector<std::size_t> r;
    const auto a = indice->second.find(chave.Texto);
    if (a != indice->second.end()) {
        r.insert(r.end(), a->second.begin(), a->second.end());
    }
    const auto b = lista.PorTexto.find(TextoDoCampo(*lista.Chave, rascunho));
    if (b != lista.PorTexto.end()) {
        r.insert(r.end(), b->second.begin(), b->second.end());
    }
    // The two lookups may find the same lines, so the result is sorted into line order and
    // duplicates are removed.
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

Contexto Leitor::ContextoDe(const TZADeCargaBalItem& item, int numero) const {
    // The plan decides which member holds the information code; PreparaRegistros sends the read
    // code to the same member.
    const std::int32_t codigo = FPlano.Informacao == InformacaoPlano::ProprioCodigo
                                    ? item.Codigo
                                    : item.InformacaoExtra().Codigo;
    return Contexto{item, numero, codigo, FNumeros, nullptr};
}

void Leitor::Problema(const std::string& arquivo, std::size_t linha, std::size_t coluna,
                      std::string mensagem) {
    if (linha != 0 && !FLinhasComProblema.insert({arquivo, linha}).second) {
        return;
    }
    FProblemas.push_back({arquivo, linha, coluna, std::move(mensagem)});
}

void Leitor::ConfereLinhas() {
    std::map<const ListaCarga*, std::vector<const Registro*>> registros;
    // Each list is checked against every distinct record any step writes into it, in plan order.
    for (const Passo& p : FPlano.Passos) {
        auto& r = registros[&FListas[static_cast<std::size_t>(p.Lista)]];
        if (std::find(r.begin(), r.end(), p.Registro) == r.end()) {
            r.push_back(p.Registro);
        }
    }
    for (const auto& [lista, candidatos] : registros) {
        ConfereLinhasDaLista(*lista, candidatos);
    }
}

void Leitor::ConfereLinhasDaLista(const ListaCarga& lista,
                                  const std::vector<const Registro*>& candidatos) {
    std::vector<std::pair<const LinhaCarga*, LeituraRegistro>> problemas;
    std::size_t linhas = 0, tamanhoErrado = 0;
    for (const LinhaCarga& linha : lista.Linhas) {
        // Lines the line layer already reported are skipped.
        if (linha.ComProblema) {
            continue;
        }
        ++linhas;
        std::optional<LeituraRegistro> melhor;
        for (const Registro* r : candidatos) {
            TZADeCargaBalItem item;
            Rastro rastro;
            LeituraRegistro lido = LeRegistro(*linha.Texto, Leitura(r).Leitura, ContextoDe(item, 0),
                                              item, false, rastro);
            // A clean structural read that also rewrites to the same text settles the line: no
            // problem, and no other candidate is tried.
            if (lido.Lido) {
                // The running number is checked with the product; the rest
                // of the computed values here.
                auto confere = ConfereRegistro(*linha.Texto, *r,
                                               ContextoDe(item, NumeroDaLinha(*linha.Texto, *r)));
                if (!confere) {
                    melhor.reset();
                    break;
                }
                // A clean read that rewrites differently reports the rewrite's first difference,
                // and it ranks above any candidate that failed partway, because it counts all
                // fields.
                lido = *confere;
                lido.CamposLidos = static_cast<int>(r->Campos.size());
            }
            // The candidate that read the most fields before its problem gives the line's message.
            // On a tie the earlier candidate in plan order wins.
            if (!melhor || lido.CamposLidos > melhor->CamposLidos) {
                melhor = lido;
            }
        }
        if (melhor) {
            tamanhoErrado += melhor->TamanhoErrado ? 1 : 0;
            problemas.emplace_back(&linha, std::move(*melhor));
        }
    }
    // This needs two or more checked lines, all of them of a wrong length. problemas then holds
    // every one of them, so front() exists.
    if (linhas >= 2 && tamanhoErrado == linhas) {
        // Not one line fits: one problem for the file, not one a line.
        std::string tamanhos;
        for (const Registro* r : candidatos) {
            tamanhos += (tamanhos.empty() ? "" : ", ") + std::string("\"") + std::string(r->Nome) +
                        "\" (" + std::to_string(r->Tamanho) + " caracteres)";
        }
        Problema(lista.Arquivo, problemas.front().first->Numero, 1,
                 std::string(candidatos.size() == 1
                                 ? "nenhuma linha tem o tamanho do registro "
                                 : "nenhuma linha tem o tamanho dos registros ") +
                     tamanhos + ": arquivo de outro modelo?");
        for (const auto& [linha, problema] : problemas) {
            // The lines are marked as reported without their own messages, so later passes do not
            // add one problem per line.
            FLinhasComProblema.insert({lista.Arquivo, linha->Numero});
        }
        return;
    }
    for (const auto& [linha, problema] : problemas) {
        Problema(lista.Arquivo, linha->Numero, problema.Coluna, problema.Problema);
    }
}

bool Leitor::Aceita(const Passo& passo, const ListaCarga& lista, std::size_t indice,
                    TZADeCargaBalItem& item, Produto& produto, int numero, bool repetida) {
    const LinhaCarga& linha = lista.Linhas[indice];
    // A check goes on past a line whose problem is reported already.
    const bool tolerada = FVerificando && TemProblema(lista, indice);
    const RegistroLeitura& r = Leitura(passo.Registro);
    TZADeCargaBalItem copia;
    // First with fill stripped, then with fill kept. Each try starts from a fresh copy of the item
    // and the product's trace, and only a successful try is copied back.
    for (const bool comPreenchimento : {false, true}) {
        CopiaItem(item, copia);
        Rastro rastro = produto.Lidos;
        if (!LeRegistro(*linha.Texto, r.Leitura, ContextoDe(copia, numero), copia, comPreenchimento,
                        rastro, tolerada)
                 .Lido) {
            // A line that does not read structurally fails both ways, so there is no second try.
            return false;
        }
        // When the step's condition fails, Garante may adjust the copy, and the condition is
        // tested again.
        if (passo.Quando != nullptr && !passo.Quando(copia) && passo.Garante != nullptr) {
            passo.Garante(copia);
        }
        if (passo.Quando != nullptr && !passo.Quando(copia)) {
            continue; // a text of blanks reads empty; kept whole it is a text
        }
        // The walk settles the information code before a product's lines; the
        // item line itself holds it, so there the code read stands.
        Contexto contexto = ContextoDe(copia, numero);
        // Only the plan's first step, the item line, keeps the code it read. CodigoInformacao is
        // given the copy, and InformacaoExtra is put back afterwards, so the item keeps the values
        // it read.
        if (&passo != &FPlano.Passos.front()) {
            const TZADeCargaBalInformacaoExtra antes = copia.InformacaoExtra();
            contexto.CodigoInformacao = CodigoInformacao(FPlano, copia);
            copia.InformacaoExtra() = antes;
        }
        const std::u16string escrita = LinhaDoRegistro(*passo.Registro, contexto);
        // A line shared with an earlier product is compared with IguaisSemCaixa instead of exact
        // equality.
        const bool igual =
            repetida ? IguaisSemCaixa(escrita, *linha.Texto) : escrita == *linha.Texto;
        if (!igual && !tolerada) {
            continue;
        }
        CopiaItem(copia, item);
        produto.Lidos = std::move(rastro);
        return true;
    }
    return false;
}

// A record that the product must have: its condition holds already, or its
// item cites a settled information code.
bool Leitor::Obrigatorio(const Passo& passo, const TZADeCargaBalItem& item,
                         const Produto& produto) const {
    if (passo.Quando == nullptr || passo.Quando(item)) {
        // A step whose condition holds, or that has none, is required unless it only follows a
        // previous line.
        return passo.Modo != ModoPasso::SeAnteriorAcrescentou;
    }
    if (FPlano.Informacao != InformacaoPlano::Acertada) {
        return false;
    }
    for (const Campo& c : Leitura(passo.Registro).Campos) {
        // In plans with a settled information code, a record carrying InformacaoExtra.Codigo is
        // required once the product has read that member and it is nonzero.
        if (c.Origem == OrigemCampo::Membro && c.DoMembro->Nome == "InformacaoExtra.Codigo") {
            return produto.Lidos.count(c.DoMembro) > 0 && item.InformacaoExtra().Codigo != 0;
        }
    }
    return false;
}

// The key text under which the product's record would stand: from the member
// itself when read already, or from the code the item carries for it.
std::optional<CampoLido> Leitor::ChaveDoProduto(const ListaCarga& lista,
                                                const TZADeCargaBalItem& item,
                                                const Produto& produto) const {
    if (lista.Chave == nullptr) {
        return std::nullopt;
    }
    const Membro* m = lista.Chave->DoMembro;
    // The key member itself, when the product already read it, gives the key text directly.
    if (const auto lido = produto.Lidos.find(m); lido != produto.Lidos.end()) {
        return lido->second;
    }
    const Membro* doItem = MembroDoItemPara(m);
    const auto lido = doItem == nullptr ? produto.Lidos.end() : produto.Lidos.find(doItem);
    // Otherwise the item's citing member must have been read and be positive; a code of 0 or less
    // cites nothing.
    if (lido == produto.Lidos.end() || LeInteiro(*doItem, item) <= 0) {
        return std::nullopt;
    }
    return lido->second;
}

bool Leitor::PassaSemRepeticao(const Passo& passo, TZADeCargaBalItem& item, Produto& produto,
                               int numero, Modo modo) {
    ListaCarga& lista = FListas[static_cast<std::size_t>(passo.Lista)];
    // Records the line as the product's and marks it used. It returns whether the line was new, so
    // a shared record does not count as added for a following SeAnteriorAcrescentou step.
    auto toma = [&](std::size_t i, bool primeira) {
        produto.Linhas.push_back({&passo, &lista, i, primeira});
        lista.Usada[i] = true;
        return primeira;
    };
    // A line the product writes itself carries the next step's line along
    // (URF32's recipe and its link): take it only when that line is there.
    const Passo* seguinte = &passo + 1;
    // When the next step only follows this one, a new line here is accepted only if the line at
    // the next list's cursor is accepted after it. Both are tried on copies, and only this step's
    // result is kept. The following step then reads that line itself.
    const bool arrasta = seguinte < FPlano.Passos.data() + FPlano.Passos.size() &&
                         seguinte->Modo == ModoPasso::SeAnteriorAcrescentou;
    auto aceita = [&](std::size_t i, bool repetida) {
        if (!arrasta || repetida) {
            return Aceita(passo, lista, i, item, produto, numero, repetida);
        }
        TZADeCargaBalItem tentativa;
        CopiaItem(item, tentativa);
        Produto outro = produto;
        ListaCarga& vinculos = FListas[static_cast<std::size_t>(seguinte->Lista)];
        TZADeCargaBalItem comVinculo;
        if (!Aceita(passo, lista, i, tentativa, outro, numero, false) ||
            vinculos.Cursor >= vinculos.Linhas.size()) {
            return false;
        }
        CopiaItem(tentativa, comVinculo);
        Produto comVinculoLido = outro;
        if (!Aceita(*seguinte, vinculos, vinculos.Cursor, comVinculo, comVinculoLido, numero,
                    false)) {
            return false;
        }
        CopiaItem(tentativa, item);
        produto = std::move(outro);
        return true;
    };
    // In walk order, the next line not yet handed out in order is tried first, before any lookup
    // by key.
    if (modo == Modo::Ordem && lista.Produzidas < lista.Linhas.size() &&
        aceita(lista.Produzidas, false)) {
        return toma(lista.Produzidas++, true);
    }
    const auto chave = ChaveDoProduto(lista, item, produto);
    if (chave) {
        if (const auto achadas = Busca(lista, *chave, item); !achadas.empty()) {
            // Join mode prefers a record no product has taken yet.
            for (const bool usadas : {false, true}) {
                for (const std::size_t i : achadas) {
                    const bool disponivel =
                        modo == Modo::Ordem ? i < lista.Produzidas : lista.Usada[i] == usadas;
                    if (disponivel && aceita(i, lista.Usada[i])) {
                        return toma(i, !lista.Usada[i]);
                    }
                }
            }
        }
    }
    // A check does not blame the product for a record whose own line is damaged.
    const auto achadas = chave ? Busca(lista, *chave, item) : std::vector<std::size_t>{};
    // This repeats the lookup to find out whether any matching line is damaged. If one is, the
    // check leaves the missing record unreported.
    const bool danificada =
        FVerificando && std::any_of(achadas.begin(), achadas.end(),
                                    [&](std::size_t i) { return TemProblema(lista, i); });
    if (Obrigatorio(passo, item, produto) && !danificada) {
        FaltaRegistro(passo, produto);
    }
    return false;
}

bool Leitor::Passa(const Passo& passo, bool anteriorAcrescentou, TZADeCargaBalItem& item,
                   Produto& produto, int numero, Modo modo) {
    if (passo.Modo == ModoPasso::AcrescentaSeAusente) {
        return PassaSemRepeticao(passo, item, produto, numero, modo);
    }
    ListaCarga& lista = FListas[static_cast<std::size_t>(passo.Lista)];
    // A SeAnteriorAcrescentou step runs only after the previous step took a new line. Other steps
    // always run.
    const bool devido = passo.Modo != ModoPasso::SeAnteriorAcrescentou || anteriorAcrescentou;
    if (!devido) {
        return false;
    }
    // Lists with repeats are consumed strictly in order: only the line at the cursor can be this
    // product's.
    if (lista.Cursor < lista.Linhas.size() &&
        Aceita(passo, lista, lista.Cursor, item, produto, numero, false)) {
        produto.Linhas.push_back({&passo, &lista, lista.Cursor, true});
        lista.Usada[lista.Cursor++] = true;
        return true;
    }
    // A dependent step that ran must find its line, because the previous line was added. A
    // required step must find it too.
    if (Obrigatorio(passo, item, produto) || passo.Modo == ModoPasso::SeAnteriorAcrescentou) {
        if (FVerificando && lista.Cursor < lista.Linhas.size() &&
            TemProblema(lista, lista.Cursor)) {
            lista.Usada[lista.Cursor++] = true; // damaged and reported: taken as the product's
        } else {
            FaltaRegistro(passo, produto);
        }
    }
    return false;
}

void Leitor::FaltaRegistro(const Passo& passo, const Produto& produto) {
    const ListaCarga& lista = FListas[static_cast<std::size_t>(passo.Lista)];
    // Simula always records the item line before the steps run, so front() is the product's item
    // line and problems are reported there.
    const Atribuicao& item = produto.Linhas.front();
    // The field of the item that cites the record, when there is one.
    std::size_t coluna = 1;
    std::string cita;
    for (const Campo& c : Leitura(passo.Registro).Campos) {
        if (c.Origem != OrigemCampo::Membro) {
            continue;
        }
        const Membro* doItem = MembroDoItemPara(c.DoMembro);
        // The record's own member is tried first, then the item member that cites it. The first
        // one the product read gives the column and the cited text.
        for (const Membro* m : {c.DoMembro, doItem}) {
            const auto lido = m == nullptr ? produto.Lidos.end() : produto.Lidos.find(m);
            if (lido != produto.Lidos.end() && cita.empty()) {
                coluna = static_cast<std::size_t>(lido->second.Origem->Inicio);
                cita = " " + std::string(m->Nome) + " " + Utf8(lido->second.Texto);
            }
        }
    }
    const LinhaCarga& linha = item.Lista->Linhas[item.Linha];
    Problema(item.Lista->Arquivo, linha.Numero, coluna,
             "o produto cita o registro \"" + std::string(passo.Registro->Nome) + "\"" + cita +
                 ", que não está em " + SoNome(lista.Arquivo));
}

void Leitor::ConfereProduto(TZADeCargaBalItem& item, const Produto& produto, int numero) {
    // Lines are rewritten with the information code of the finished item, so every line of the
    // product is checked against the same code.
    const Contexto contexto{item, numero, CodigoInformacao(FPlano, item), FNumeros, nullptr};
    for (const Atribuicao& a : produto.Linhas) {
        const LinhaCarga& linha = a.Lista->Linhas[a.Linha];
        if (linha.ComProblema) {
            continue;
        }
        // A shared line only needs to match case-insensitively, and it gets a single message at
        // column 1.
        if (!a.Primeira) {
            if (!IguaisSemCaixa(LinhaDoRegistro(*a.Passo->Registro, contexto), *linha.Texto)) {
                Problema(a.Lista->Arquivo, linha.Numero, 1,
                         "o registro \"" + std::string(a.Passo->Registro->Nome) +
                             "\" não confere com o produto que o cita");
            }
            continue;
        }
        // The product's own lines report the field at the first differing column.
        if (auto r = ConfereRegistro(*linha.Texto, *a.Passo->Registro, contexto)) {
            Problema(a.Lista->Arquivo, linha.Numero, r->Coluna, r->Problema);
        }
    }
}

void Leitor::Simula(Modo modo) {
    FProdutos.Clear();
    // Each pass starts from untaken lists, but problems from earlier passes remain.
    for (ListaCarga& l : FListas) {
        l.Cursor = 0;
        l.Produzidas = 0;
        l.Usada.assign(l.Linhas.size(), false);
    }
    const Passo& primeiro = FPlano.Passos.front();
    ListaCarga& itens = FListas[static_cast<std::size_t>(primeiro.Lista)];
    bool anteriorLido = true;
    while (itens.Cursor < itens.Linhas.size()) {
        TZADeCargaBalItem lido;
        Produto produto;
        // The running number of the product about to be read starts at 1.
        const int numero = FProdutos.Count() + 1;
        if (!Aceita(primeiro, itens, itens.Cursor, lido, produto, numero, false)) {
            // After a damaged product its other records are no products either.
            if (anteriorLido) {
                const LinhaCarga& linha = itens.Linhas[itens.Cursor];
                Problema(itens.Arquivo, linha.Numero, 1,
                         "esperado o registro \"" + std::string(primeiro.Registro->Nome) +
                             "\" de um produto");
            }
            anteriorLido = false;
            ++itens.Cursor;
            continue;
        }
        anteriorLido = true;
        TZADeCargaBalItem& item = FProdutos.New();
        CopiaItem(lido, item);
        // The item line is recorded before the later steps, which need it as front() for their
        // messages.
        produto.Linhas.push_back({&primeiro, &itens, itens.Cursor, true});
        itens.Usada[itens.Cursor++] = true;
        PassosDoProduto(item, produto, numero, modo);
        ConfereProduto(item, produto, numero);
        if (FVerificando) {
            // Only a check looks for cited codes that no record in the folder has.
            ConfereCodigosDoItem(item, produto);
        }
    }
    if (FVerificando) {
        SobrasEmOrdem(itens);
    }
}

void Leitor::PassosDoProduto(TZADeCargaBalItem& item, Produto& produto, int numero, Modo modo) {
    // The keyboard line's condition is the key's, which only the key line
    // holds: it is decided after the others.
    std::vector<const Passo*> depois;
    bool anterior = true;
    // The first step is the item line Simula already took. Keyboard steps are deferred, and
    // anterior chains only through the steps run in this loop.
    for (const Passo& passo : FPlano.Passos.subspan(1)) {
        if (passo.Lista == ListaTeclados) {
            depois.push_back(&passo);
            continue;
        }
        anterior = Passa(passo, anterior, item, produto, numero, modo);
    }
    for (const Passo* passo : depois) {
        // Deferred keyboard steps run as if their previous step had added a line.
        Passa(*passo, true, item, produto, numero, modo);
    }
}

// Codes that the item carries for records whose own code is theirs: a check
// reports a code that no record of the folder has.
void Leitor::ConfereCodigosDoItem(const TZADeCargaBalItem& item, const Produto& produto) {
    for (const Passo& passo : FPlano.Passos) {
        // Only keyed lists, those without repeats, are looked up.
        ListaCarga& lista = FListas[static_cast<std::size_t>(passo.Lista)];
        if (lista.Chave == nullptr) {
            continue;
        }
        const Membro* doItem = MembroDoItemPara(lista.Chave->DoMembro);
        const auto lido = doItem == nullptr ? produto.Lidos.end() : produto.Lidos.find(doItem);
        if (lido == produto.Lidos.end() || LeInteiro(*doItem, item) <= 0) {
            continue;
        }
        // An empty lookup means no line in the list has the code the item carries. It is reported
        // at the citing field's column on the item line.
        if (Busca(lista, lido->second, item).empty()) {
            const LinhaCarga& linha =
                produto.Linhas.front().Lista->Linhas[produto.Linhas.front().Linha];
            Problema(produto.Linhas.front().Lista->Arquivo, linha.Numero,
                     static_cast<std::size_t>(lido->second.Origem->Inicio),
                     "o produto cita " + std::string(doItem->Nome) + " " +
                         Utf8(lido->second.Texto) + ", que não está em " + SoNome(lista.Arquivo));
        }
    }
}

// Lines that every product writes in order and that none took.
void Leitor::SobrasEmOrdem(const ListaCarga& itens) {
    for (const Passo& passo : FPlano.Passos) {
        const ListaCarga& lista = FListas[static_cast<std::size_t>(passo.Lista)];
        // Lists without repeats may hold records that no product cites, and the item list's
        // leftover lines were already reported by Simula, so both are skipped here.
        if (passo.Modo == ModoPasso::AcrescentaSeAusente || &lista == &itens) {
            continue;
        }
        for (std::size_t i = 0; i < lista.Linhas.size(); ++i) {
            if (!lista.Usada[i]) {
                Problema(lista.Arquivo, lista.Linhas[i].Numero, 1,
                         "registro \"" + std::string(passo.Registro->Nome) +
                             "\" de nenhum produto da carga (fora de ordem ou de um produto "
                             "ausente)");
            }
        }
    }
}

namespace {

// A line read back against the bytes the walk writes for it.
bool MesmaLinha(std::u16string_view lida, std::string_view gerada) {
    // The writer produces Windows-1252 bytes. Each byte is decoded and compared with the read
    // UTF-16 unit, and lengths must match exactly.
    return lida.size() == gerada.size() &&
           std::equal(lida.begin(), lida.end(), gerada.begin(), [](char16_t c, char b) {
               return c == DeWindows1252(static_cast<unsigned char>(b));
           });
}

} // namespace

bool Leitor::Reproduz() {
    std::array<ListaLinhas, QuantidadeListas> escritas;
    DestinosCarga destinos{};
    for (std::size_t i = 0; i < escritas.size(); ++i) {
        destinos[i] = &escritas[i];
    }
    // Every product is written again into in-memory lists, one per list type.
    EscreveCarga(&FPlano, FProdutos, destinos, FNumeros, {});
    for (std::size_t i = 0; i < escritas.size(); ++i) {
        std::vector<const std::u16string*> lidas;
        // The writer puts keyboard lines and key lines in the same list, so the separated keyboard
        // lines are put back in front for the comparison.
        if (i == static_cast<std::size_t>(TipoLista::Teclado)) {
            for (const LinhaCarga& l : FListas[ListaTeclados].Linhas) {
                lidas.push_back(l.Texto);
            }
        }
        for (const LinhaCarga& l : FListas[i].Linhas) {
            lidas.push_back(l.Texto);
        }
        const ListaLinhas& geradas = escritas[i];
        const auto quantas = static_cast<std::size_t>(geradas.Count());
        const std::size_t n = std::min(lidas.size(), quantas);
        std::size_t k = 0;
        // k becomes the number of leading lines that match.
        while (k < n && MesmaLinha(*lidas[k], geradas[static_cast<int>(k)])) {
            ++k;
        }
        if (k == lidas.size() && k == quantas) {
            continue;
        }
        EsqueceProblemas();
        const ListaCarga& lista = FListas[i];
        const std::size_t numero = k < lista.Linhas.size() ? lista.Linhas[k].Numero : k + 1;
        Problema(lista.Arquivo, k < lidas.size() ? numero : 0, 1,
                 k < lidas.size()
                     ? "nenhuma lista de produtos escreve esta linha aqui (registro repetido, "
                       "fora de ordem ou de nenhum produto)"
                     : "faltam linhas que os produtos lidos escrevem");
        return false;
    }
    return true;
}

std::vector<const Membro*> Leitor::MembrosLidos() const {
    std::set<const Membro*> lidos;
    // Members come from member fields and from decoders whose field name matches a member.
    for (const auto& [original, r] : FRegistros) {
        for (const Campo& c : r.Campos) {
            if (c.Origem == OrigemCampo::Membro) {
                lidos.insert(c.DoMembro);
            } else if (c.Decodifica != nullptr) {
                if (const Membro* m = ProcuraMembro(c.Nome)) {
                    lidos.insert(m);
                }
            }
        }
    }
    // Whatever reading set besides (a quantity that a record's presence says).
    const TZADeCargaBalItem padrao;
    // Any member that differs from a default item in at least one product is counted as read as
    // well.
    for (const Membro& m : TabelaMembros) {
        for (int i = 0; i < FProdutos.Count() && lidos.count(&m) == 0; ++i) {
            if (!MesmoValor(m, FProdutos.Items(i), padrao)) {
                lidos.insert(&m);
            }
        }
    }
    std::vector<const Membro*> r;
    // The result follows TabelaMembros order, not the order the members were found.
    for (const Membro& m : TabelaMembros) {
        if (lidos.count(&m) > 0) {
            r.push_back(&m);
        }
    }
    return r;
}

// File by file in the order given, line by line.
std::vector<Diagnostico> EmOrdem(std::vector<Diagnostico> problemas,
                                 std::span<const ArquivoCarga> arquivos) {
    std::map<std::string, std::size_t> ordem;
    for (const ArquivoCarga& a : arquivos) {
        // emplace keeps the first position of a name given twice.
        ordem.emplace(a.Nome, ordem.size());
    }
    auto posicao = [&](const Diagnostico& d) {
        const auto o = ordem.find(d.Arquivo);
        // Files not in the list sort after all given files. Within a file, problems are ordered by
        // line, and stable_sort keeps the original order among equals.
        return std::make_pair(o == ordem.end() ? ordem.size() : o->second, d.Linha);
    };
    std::stable_sort(
        problemas.begin(), problemas.end(),
        [&](const Diagnostico& a, const Diagnostico& b) { return posicao(a) < posicao(b); });
    return problemas;
}

} // namespace

RegrasLinhas RegrasDoModelo(TZADeCargaBalModelo modelo) {
    const PlanoEscrita& plano = *DescricaoDe(modelo).Plano;
    for (const Passo& p : plano.Passos) {
        for (const Campo& c : p.Registro->Campos) {
            // A constant containing a control character (below 0x20) sets the flag the line
            // splitter receives.
            for (const char16_t ch : c.Constante) {
                if (ch < 0x20) {
                    return RegrasLinhas{true};
                }
            }
        }
    }
    return RegrasLinhas{false};
}

void CopiaItem(const TZADeCargaBalItem& de, TZADeCargaBalItem& para) {
    // Copied member by member through the table, so every tabled member of para takes de's value.
    for (const Membro& m : TabelaMembros) {
        CopiaMembro(m, de, para);
    }
}

CargaLida LeCarga(TZADeCargaBalModelo modelo, std::span<const ArquivoCarga> arquivos,
                  const ConfiguracaoNumerica& numeros) {
    CargaLida r;
    Leitor leitor(modelo, arquivos, numeros, false);
    // Line checks run only if splitting the files found nothing. Simulation runs only if the line
    // checks passed too.
    if (leitor.Problemas().empty()) {
        leitor.ConfereLinhas();
    }
    if (leitor.Problemas().empty()) {
        // Joined by their codes when the codes say which product wrote each
        // record; otherwise in the order the walk writes them.
        leitor.Simula(Modo::Juncao);
        if (!leitor.Problemas().empty() || !leitor.Reproduz()) {
            leitor.EsqueceProblemas();
            // The walk-order pass starts with no problems. Its Reproduz runs only if the
            // simulation itself was clean, and Reproduz may add the final problem.
            leitor.Simula(Modo::Ordem);
            if (leitor.Problemas().empty()) {
                leitor.Reproduz();
            }
        }
    }
    r.Problemas = EmOrdem(std::move(leitor.Problemas()), arquivos);
    if (!r.Problemas.empty()) {
        // After sorting, only the earliest problem is returned.
        r.Problemas.resize(1);
        return r;
    }
    r.Membros = leitor.MembrosLidos();
    r.Produtos = std::move(leitor.Produtos());
    return r;
}

std::vector<Diagnostico> VerificaCarga(TZADeCargaBalModelo modelo,
                                       std::span<const ArquivoCarga> arquivos,
                                       const ConfiguracaoNumerica& numeros) {
    Leitor leitor(modelo, arquivos, numeros, true);
    leitor.ConfereLinhas();
    // Records joined by their codes explain a load whose files were sorted;
    // records in walk order explain one whose codes were cut or repeated. The
    // check reports by the reading that explains more.
    const auto linhas = leitor.Estado();
    leitor.Simula(Modo::Juncao);
    auto juncao = leitor.Problemas();
    leitor.Restaura(linhas);
    leitor.Simula(Modo::Ordem);
    if (juncao.size() <= leitor.Problemas().size()) {
        return EmOrdem(std::move(juncao), arquivos);
    }
    return EmOrdem(std::move(leitor.Problemas()), arquivos);
}

} // namespace cargabal
