#include "app/VigiaProdutos.hpp"

#include "app/Exportacao.hpp"

#include <libpq-fe.h>
#include <memory>

namespace loja {

namespace {

std::string MensagemDe(const pg_result* resultado, const pg_conn* conexao) {
    if (const char* primaria = PQresultErrorField(resultado, PG_DIAG_MESSAGE_PRIMARY)) {
        return primaria;
    }
    std::string texto = conexao ? PQerrorMessage(conexao) : "";
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) {
        texto.pop_back();
    }
    return texto.empty() ? "Falha na comunicação com o banco de dados." : texto;
}

// Runs a command without rows. A connection that the server dropped (a
// restart while idle) is made anew once and the command runs again.
void ExecutaComando(TConexao& conexao, const std::string& comando) {
    for (int tentativa = 0;; ++tentativa) {
        conexao.SetConnected(true);
        pg_conn* c = conexao.Handle();
        const Resultado r(PQexec(c, comando.c_str()));
        if (PQresultStatus(r.get()) == PGRES_COMMAND_OK) {
            return;
        }
        const std::string mensagem = MensagemDe(r.get(), c);
        if (PQstatus(c) != CONNECTION_BAD || tentativa > 0) {
            throw EBancoDados(mensagem);
        }
        conexao.SetConnected(false);
    }
}

} // namespace

TResumoProdutos ResumoProdutos(TDM1& dm, bool precoFuturo) {
    // The row's text is the record output of the columns: each value as the
    // export receives it, quoted where needed and null distinct from empty,
    // so two rows that read differently never give one text.
    std::string linha = "ROW(";
    for (std::size_t i = 0; i < ColunasLidas.size(); ++i) {
        linha += (i == 0 ? "l." : ", l.") + std::string(ColunasLidas[i]);
    }
    linha += ")::text";
    TConsulta q(dm.ZConnection1);
    q.SQL = {
        "SELECT count(*) AS linhas,",
        "       coalesce(sum(hashtextextended(" + linha + ", 0)), 0) AS soma",
        "FROM (",
    };
    q.SQL.insert(q.SQL.end(), dm.QueryProduto.SQL.begin(), dm.QueryProduto.SQL.end());
    q.SQL.push_back(") AS l");
    q.ParamByName("precofuturo").SetAsBoolean(precoFuturo);
    q.Open();
    TResumoProdutos resumo{q.FieldByName("linhas").AsLargeInt(), q.FieldByName("soma").AsString()};
    q.Close();
    return resumo;
}

bool ConexaoPerdida(const TConexao& conexao) {
    return !conexao.Connected() || PQstatus(conexao.Handle()) == CONNECTION_BAD;
}

// ---- Snapshot ----------------------------------------------------------------

TInstantaneo::TInstantaneo(TConexao& conexao) : FConexao(conexao) {
    ExecutaComando(FConexao, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    FConexaoInicio = FConexao.Handle();
    FProcessoServidor = PQbackendPID(FConexao.Handle());
    FAberta = true;
}

TInstantaneo::~TInstantaneo() {
    pg_conn* c = FConexao.Handle();
    if (FAberta && c == FConexaoInicio && PQtransactionStatus(c) != PQTRANS_IDLE) {
        const Resultado r(PQexec(c, "ROLLBACK"));
    }
}

void TInstantaneo::Confirma() {
    FAberta = false;
    pg_conn* c = FConexao.Handle();
    // A query that found the connection dropped made a new one and ran
    // outside this transaction: its rows may be of a later state.
    if (c != FConexaoInicio || PQbackendPID(c) != FProcessoServidor ||
        PQtransactionStatus(c) != PQTRANS_INTRANS) {
        throw EBancoDados("A conexão com o banco de dados foi refeita durante a leitura dos "
                          "produtos; a leitura será repetida.");
    }
    const Resultado r(PQexec(c, "COMMIT"));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        throw EBancoDados(MensagemDe(r.get(), c));
    }
}

// ---- Notifications -------------------------------------------------------------

TEscuta::TEscuta(TConexao& conexao, std::string canal)
    : FConexao(conexao), FCanal(std::move(canal)) {}

bool TEscuta::Garante() {
    FConexao.SetConnected(true);
    if (FConexao.Handle() == FConexaoEscuta &&
        PQbackendPID(FConexao.Handle()) == FProcessoServidor) {
        return false;
    }
    // The name exactly as given, as pg_notify() takes it.
    const std::unique_ptr<char, decltype(&PQfreemem)> nome(
        PQescapeIdentifier(FConexao.Handle(), FCanal.data(), FCanal.size()), PQfreemem);
    if (!nome) {
        throw EBancoDados(MensagemDe(nullptr, FConexao.Handle()));
    }
    ExecutaComando(FConexao, "LISTEN " + std::string(nome.get()));
    FConexaoEscuta = FConexao.Handle();
    FProcessoServidor = PQbackendPID(FConexao.Handle());
    return true;
}

int TEscuta::Socket() const {
    return FConexao.Connected() ? PQsocket(FConexao.Handle()) : -1;
}

bool TEscuta::Consome() {
    if (!FConexao.Connected()) {
        return false;
    }
    pg_conn* c = FConexao.Handle();
    if (PQconsumeInput(c) == 0) {
        FConexao.SetConnected(false);
        return true;
    }
    bool chegou = false;
    while (PGnotify* aviso = PQnotifies(c)) {
        chegou = true;
        PQfreemem(aviso);
    }
    return chegou;
}

} // namespace loja
