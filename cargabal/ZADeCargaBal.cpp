/*
 * Runs a whole load for the component. GerarArquivos checks the folder and the product list,
 * builds a CargaEmGeracao, feeds it each product and concludes it. The load's constructor finds
 * the model's description, maps its in-memory lists to the writer's parameters and calls Despacha,
 * which runs that model's Gerar method. Each of those only calls Escreve, which reaches the load
 * through FEmPreparo (set just during the constructor) and builds the walk that turns products
 * into lines. Conclui checks again, refuses the load in strict mode when grave findings exist, and
 * Grava writes the filled lists to disk and records the load's files.
 */
#include "cargabal/ZADeCargaBal.hpp"

#include "cargabal/ArquivoCarga.hpp"
#include "cargabal/Formatacao.hpp"
#include "cargabal/GravacaoCarga.hpp"
#include "cargabal/Layout.hpp"
#include "cargabal/ListaLinhas.hpp"
#include "cargabal/MesmoConteudo.hpp"
#include "cargabal/Modelos.hpp"
#include "cargabal/NomesArquivos.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <sys/stat.h>

namespace cargabal {

// ---- Component ---------------------------------------------------------

namespace {

// Delphi-style Trim: everything up to and including the blank counts.
bool SoBrancos(const std::string& texto) {
    // Any byte up to and including the space counts as blank, so an empty path counts too; bytes
    // above 0x7F count as text.
    for (const char c : texto) {
        if (static_cast<unsigned char>(c) > ' ') {
            return false;
        }
    }
    return true;
}

// Empty when `caminho` names a folder (a link to one counts); otherwise the
// message for the user.
std::string ProblemaDaPasta(const std::string& caminho) {
    // stat follows links, so a link to a folder passes; a failing stat, for any reason, is
    // reported as a missing folder.
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) {
        return "Diretorio informado não existe!";
    }
    if (!S_ISDIR(st.st_mode)) {
        return "Diretorio informado \"" + caminho + "\" não é uma pasta!";
    }
    return {};
}

// The folder checks that come before anything else.
void ConfereDestino(const std::string& pasta) {
    // The blank check comes first, so stat is never asked about an empty or blank path.
    if (SoBrancos(pasta)) {
        throw EZADeCargaBal("Informe o diretório onde serão gerados os arquivos de carga!");
    }
    if (const std::string problema = ProblemaDaPasta(pasta); !problema.empty()) {
        throw EZADeCargaBal(problema);
    }
}

} // namespace

std::u16string ModeloStr(TZADeCargaBalModelo Modelo) {
    // Both look the model up in its description; the load's constructor catches std::out_of_range
    // from DescricaoDe for an unknown model.
    return std::u16string(DescricaoDe(Modelo).Texto);
}
std::string NomeEnumerador(TZADeCargaBalModelo Modelo) {
    return std::string(DescricaoDe(Modelo).Enumerador);
}

// Both owned containers exist from construction on, and the methods below use them without null
// checks.
TZADeCargaBal::TZADeCargaBal()
    : FProdutos(std::make_unique<TZADeCargaBalItens>()),
      FArquivosGerados(std::make_unique<std::vector<std::string>>()) {}

TZADeCargaBal::~TZADeCargaBal() = default;

std::u16string TZADeCargaBal::ModeloStr() const {
    return cargabal::ModeloStr(Modelo);
}

void TZADeCargaBal::Progresso(const std::u16string& Mensagem, int Atual, int Total) {
    // Progress is reported only when a callback is set; the load's work does not depend on it.
    if (OnProgresso) {
        OnProgresso(Mensagem, Atual, Total);
    }
}

void TZADeCargaBal::ProgressoProduto(const TZADeCargaBalItem& Item, int Atual, int Total) {
    if (OnProgresso) {
        OnProgresso(MensagemGerandoProduto(Item.Codigo, Item.Descricao), Atual, Total);
    }
}

// Products are required here before the load starts, and again in Conclui for a load fed in other
// ways.
void TZADeCargaBal::GerarArquivos(const std::string& ADiretorio) {
    ConfereDestino(ADiretorio);
    if (FProdutos->Count() == 0) {
        throw EZADeCargaBal("Não foram informados os produtos para a geração!");
    }
    // The constructor already runs the model's writer setup, so an unknown model fails before any
    // product is written.
    CargaEmGeracao carga(*this, ADiretorio, FProdutos->Count());
    for (int i = 0; i < FProdutos->Count(); ++i) {
        carga.Acrescenta(FProdutos->Items(i));
    }
    carga.Conclui();
}

// ---- A load given one product at a time -----------------------------------

struct CargaEmGeracao::Estado {
    // Achados pairs the generator's finding list with per-list file names that Escreve fills in.
    Estado(const std::string& pasta, int total, std::vector<Achado>& achados)
        : Pasta(pasta), Total(total), Achados{achados, {}} {}

    std::string Pasta;
    int Total;
    // One line list per TipoLista value, indexed by its integer.
    std::array<ListaLinhas, QuantidadeListas> Listas;
    DestinoAchados Achados;
    // Created by Escreve during the constructor; it writes each product into Listas.
    std::unique_ptr<PercursoCarga> Percurso;
    bool Concluida = false;
};

CargaEmGeracao::CargaEmGeracao(TZADeCargaBal& Gerador, const std::string& ADiretorio,
                               int TotalPrevisto)
    : FGerador(Gerador) {
    // A negative expected total becomes 0 for progress messages.
    F = std::make_unique<Estado>(ADiretorio, std::max(TotalPrevisto, 0), Gerador.FAchados);
    // Results of an earlier run are cleared before anything can fail, so a failed run never leaves
    // stale file names or findings.
    Gerador.FArquivosGerados->clear();
    Gerador.FAchados.clear();
    Gerador.Progresso(u"Iniciando a geração dos arquivos", 0, F->Total);

    const DescricaoModelo* descricao = nullptr;
    try {
        // An unknown model comes back as out_of_range and is turned into the component's own
        // exception, carrying its number.
        descricao = &DescricaoDe(Gerador.Modelo);
    } catch (const std::out_of_range&) {
        throw EZADeCargaBal("Modelo de balança desconhecido: " +
                            std::to_string(static_cast<int>(Gerador.Modelo)));
    }
    std::array<ListaLinhas*, MaximoParametros> parametros{};
    // Slot i of the description names the list that fills the writer's i-th parameter; a slot with
    // no role stays null.
    for (std::size_t i = 0; i < parametros.size(); ++i) {
        if (const auto& papel = descricao->Listas[i]) {
            parametros[i] = &F->Listas[static_cast<std::size_t>(*papel)];
        }
    }
    // Escreve refuses to run unless this is set. It is reset both on success and on any exception,
    // so a writer called later fails.
    Gerador.FEmPreparo = this;
    try {
        Gerador.Despacha(*descricao, parametros.data());
    } catch (...) {
        Gerador.FEmPreparo = nullptr;
        throw;
    }
    Gerador.FEmPreparo = nullptr;
}

CargaEmGeracao::~CargaEmGeracao() = default;

int CargaEmGeracao::Quantidade() const {
    return F->Percurso->Produtos();
}

// Refused once concluded, and stopped when an interruption was requested. Progress is reported
// with Quantidade() - 1, so the first product reports 0.
void CargaEmGeracao::Acrescenta(TZADeCargaBalItem& Item) {
    if (F->Concluida) {
        throw std::logic_error("produto acrescentado a uma carga já concluída");
    }
    if (FGerador.Interrupcao.stop_requested()) {
        throw EInterrompido("Geração interrompida.");
    }
    F->Percurso->Escreve(Item);
    FGerador.ProgressoProduto(Item, Quantidade() - 1, F->Total);
}

void CargaEmGeracao::Conclui() {
    if (F->Concluida) {
        throw std::logic_error("carga concluída duas vezes");
    }
    // The folder is checked again at the end, since it may have gone between start and finish.
    ConfereDestino(F->Pasta);
    if (Quantidade() == 0) {
        throw EZADeCargaBal("Não foram informados os produtos para a geração!");
    }
    // Marked as concluded before the walk is closed, so even a failed Conclui cannot be repeated
    // or fed more products.
    F->Concluida = true;
    F->Percurso->Conclui();
    // In strict mode a grave finding stops the load before Grava, so no file is written.
    if (FGerador.Estrito && Conta(FGerador.FAchados).Graves() > 0) {
        throw ECargaRecusada("Carga recusada, nenhum arquivo foi gravado:\n" +
                             ListaGraves(FGerador.FAchados, 10));
    }
    Grava();
    const int total = Quantidade();
    FGerador.Progresso(u"Terminado", total, total);
}

void CargaEmGeracao::Grava() {
    const TZADeCargaBalModelo modelo = FGerador.Modelo;
    // The whole load is on disk before the first file is replaced: a scale
    // never sees new items beside old auxiliary files.
    GravacaoCarga gravacao(F->Pasta, FGerador.Interrupcao);
    // Holds every file path of this load, unchanged ones included; it becomes the list of
    // generated files on success.
    std::vector<std::string> daCarga;
    for (int i = 0; i < QuantidadeListas; ++i) {
        const ListaLinhas& l = F->Listas[static_cast<std::size_t>(i)];
        if (l.Vazia()) {
            continue;
        }
        const auto tipo = static_cast<TipoLista>(i);
        const std::string nome = NomeArquivo(modelo, tipo);
        // A filled list that the model gives no file name raises an error rather than being
        // dropped.
        if (nome.empty()) {
            throw EZADeCargaBal("O modelo " + NomeEnumerador(modelo) +
                                " não tem nome de arquivo para uma lista preenchida");
        }
        const std::string_view bytes = l.Bytes();
        daCarga.push_back(gravacao.Caminho(nome));
        // A file already holding these bytes keeps its inode and time, so the
        // scale's software watching the folder sees only real changes.
        if (FGerador.SoSubstituiAlterados && MesmoConteudo(daCarga.back(), bytes)) {
            continue;
        }
        gravacao.Prepara(nome, bytes, tipo == TipoLista::Itens);
    }
    try {
        // When finishing fails, only the files already replaced are reported as generated.
        gravacao.Conclui();
    } catch (...) {
        *FGerador.FArquivosGerados = gravacao.Substituidos();
        throw;
    }
    *FGerador.FArquivosGerados = std::move(daCarga);
}

void TZADeCargaBal::Despacha(const DescricaoModelo& modelo, ListaLinhas* const* p) {
    // A model with no variant runs variant 0. p holds the pointers built in the load's
    // constructor, and each writer takes its own count of them.
    const int variante = modelo.Variante.value_or(0);
    switch (modelo.Escreve) {
    case Escritor::Filizola:
        GerarFilizola(p[0], p[1], p[2], p[3]);
        return;
    case Escritor::Toledo:
        GerarToledo(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], variante);
        return;
    case Escritor::ToledoMGV7:
        GerarToledoMGV7(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                        variante);
        return;
    case Escritor::Triunfo:
        GerarTriunfo(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], variante);
        return;
    case Escritor::Urano:
        GerarUrano(p[0]);
        return;
    case Escritor::UranoS:
        GerarUranoS(p[0]);
        return;
    case Escritor::UranoURF32:
        GerarUranoURF32(p[0], p[1], p[2], p[3], p[4]);
        return;
    case Escritor::Ramuza:
        GerarRamuza(p[0]);
        return;
    }
}

// Sets up the walk of the load being prepared: the plan of writer `e` with
// the lists in the writer's parameter order.
void TZADeCargaBal::Escreve(Escritor e, std::optional<int> variante,
                            std::initializer_list<ListaLinhas*> parametros) {
    // Only reachable from inside CargaEmGeracao's constructor, through FEmPreparo.
    if (FEmPreparo == nullptr) {
        throw std::logic_error("escritor chamado fora da preparação de uma carga");
    }
    DestinosCarga destinos{};
    const ListasDoEscritor papeis = ParametrosDoEscritor(e);
    std::size_t i = 0;
    // Parameters are matched to roles by position. A parameter beyond the roles, or at a slot with
    // no role, is ignored, and a list kind that no parameter names keeps its initial value in
    // destinos.
    for (ListaLinhas* l : parametros) {
        if (i < papeis.size() && papeis[i]) {
            destinos[static_cast<std::size_t>(*papeis[i])] = l;
        }
        ++i;
    }
    CargaEmGeracao::Estado& carga = *FEmPreparo->F;
    // File names for every list kind are recorded for findings, even kinds this writer does not
    // use.
    for (int l = 0; l < QuantidadeListas; ++l) {
        carga.Achados.Arquivos[static_cast<std::size_t>(l)] =
            NomeArquivo(Modelo, static_cast<TipoLista>(l));
    }
    // Replaces any walk set earlier. The plan is chosen by writer and variant, and it writes with
    // the generator's number settings into the lists named in destinos.
    carga.Percurso = std::make_unique<PercursoCarga>(PlanoDaVariante(e, variante), destinos,
                                                     Numeros, &carga.Achados);
}

} // namespace cargabal
