/*
 * Builds the fixed-size tool window by hand, placing every control at an absolute position, and
 * wires its commands. The first show from show() reads the settings, connects to the database and
 * fills the make and folder. Exportar sets the model on the window's generator, runs
 * ExportaProdutos into the chosen folder, reports the result and any findings, then saves the make
 * and folder. The folder field and the "..." button open the chooser, and Sair closes the window,
 * which ends the program. Every message goes through IDialogos.
 */
#include "app/UPrincipal.hpp"

#include "app/Configuracao.hpp"
#include "app/Exportacao.hpp"
#include "app/Figuras.hpp"
#include "atualizacao/qt/AtualizacaoQt.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace loja {

namespace {

// The client area's size; every panel's geometry below is derived from it and from Margem.
constexpr int LarguraCliente = 321;
constexpr int AlturaCliente = 166;
constexpr int Margem = 3;
constexpr int AlturaPanel3 = 56;

// std::string texts are taken as UTF-8 both ways.
QString Texto(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
std::string Utf8(const QString& texto) {
    return texto.toStdString();
}

// The new widget is a child of `pai`, so Qt deletes it with its parent; the object name lets it be
// found by name.
template <typename T> T* Cria(QWidget* pai, const char* nome) {
    auto* w = new T(pai); // owned by `pai`
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QFrame* PainelBranco(QWidget* pai, const char* nome, const QRect& lugar) {
    auto* painel = Cria<QFrame>(pai, nome);
    painel->setGeometry(lugar);
    painel->setFrameShape(QFrame::Panel);
    painel->setFrameShadow(QFrame::Raised);
    // Without filling its background the panel would not paint the white set in its palette.
    painel->setAutoFillBackground(true);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    painel->setPalette(paleta);
    return painel;
}

QLabel* Rotulo(QWidget* pai, const char* nome, const QString& texto, int esquerda, int topo) {
    auto* rotulo = Cria<QLabel>(pai, nome);
    rotulo->setText(texto);
    // The label takes the size of its text before it is placed.
    rotulo->adjustSize();
    rotulo->move(esquerda, topo);
    return rotulo;
}

// The wait cursor for as long as the export blocks the window.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // The destructor runs on an exception too, so the cursor is restored on every way out of the
    // block.
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

} // namespace

TFCargaBalanca::TFCargaBalanca(TDM1& dm, TArquivosConfiguracao arquivos, IDialogos& dialogos,
                               QWidget* pai)
    : QMainWindow(pai, Qt::Tool), FDm(dm), FArquivos(std::move(arquivos)), FDialogos(dialogos) {
    setObjectName(QStringLiteral("FCargaBalanca"));
    setWindowTitle(QStringLiteral("Orbitra Exporta Balança Versão 12"));
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(11);
    setFont(fonte);
    CriaControles();
    // The client area keeps its size; the menu bar comes on top of it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // With the fixed-size constraint, this gives the window the client size plus the menu bar,
    // which the centering below uses.
    adjustSize();
    // With no primary screen the window stays where Qt puts it.
    if (const QScreen* tela = QApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

TFCargaBalanca::~TFCargaBalanca() = default;

QToolButton* TFCargaBalanca::CriaBotaoFigura(QWidget* pai, const char* nome, const QString& texto,
                                             const QPixmap& figura, int esquerda) {
    auto* botao = Cria<QToolButton>(pai, nome);
    botao->setText(texto);
    botao->setIcon(QIcon(figura));
    botao->setIconSize(figura.size());
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setFocusPolicy(Qt::StrongFocus);
    // Each button is 57 by 49 at the top of Panel3; with lefts 4 and 63 there is a gap of 2
    // between them.
    botao->setGeometry(esquerda, 3, 57, 49);
    return botao;
}

void TFCargaBalanca::CriaControles() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* atualizar = MainMenu1->addMenu(QStringLiteral("Atualizar"));
    atualizar->setObjectName(QStringLiteral("Atualizar1"));
    DownloadAtualizador1 = atualizar->addAction(QStringLiteral("Download Atualizador"));
    DownloadAtualizador1->setObjectName(QStringLiteral("DownloadAtualizador1"));
    connect(DownloadAtualizador1, &QAction::triggered, this,
            &TFCargaBalanca::DownloadAtualizador1Click);

    // The client has a fixed size, so the layout cannot stretch it.
    auto* cliente = new QWidget(this);
    cliente->setObjectName(QStringLiteral("cliente"));
    cliente->setFixedSize(LarguraCliente, AlturaCliente);
    setCentralWidget(cliente);

    // Created first, the picture lies beneath every later sibling.
    imgFundo = Cria<QLabel>(cliente, "imgFundo");
    imgFundo->setGeometry(0, 0, LarguraCliente, AlturaCliente);
    imgFundo->setScaledContents(true);
    imgFundo->setPixmap(FiguraFundo());

    // Transparent, so the picture shows in the margins around the panels.
    pnFundo = Cria<QFrame>(cliente, "pnFundo");
    pnFundo->setGeometry(0, 0, LarguraCliente, AlturaCliente);
    pnFundo->setFrameShape(QFrame::NoFrame);

    // Worked through: 166 - 3 - 56 = 107 is Panel3's top, and pnPrincipal is 107 - 3 - 3 = 101
    // high and 321 - 6 = 315 wide.
    const int topoPanel3 = AlturaCliente - Margem - AlturaPanel3;
    Panel3 = PainelBranco(pnFundo, "Panel3",
                          QRect(Margem, topoPanel3, LarguraCliente - 2 * Margem, AlturaPanel3));
    pnPrincipal = PainelBranco(
        pnFundo, "pnPrincipal",
        QRect(Margem, Margem, LarguraCliente - 2 * Margem, topoPanel3 - Margem - Margem));

    Label1 = Rotulo(pnPrincipal, "Label1", QStringLiteral("Marca da Balança"), 12, 11);
    ComboBox1 = Cria<QComboBox>(pnPrincipal, "ComboBox1");
    ComboBox1->setEditable(false);
    // The list's order follows Marcas, the same order ModeloDaMarca maps to models.
    for (std::string_view marca : Marcas) {
        ComboBox1->addItem(QString::fromUtf8(marca.data(), static_cast<qsizetype>(marca.size())));
    }
    // The first make is shown until ConectarBanco applies the saved one.
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(12, 28, 201, 21);

    Label2 = Rotulo(pnPrincipal, "Label2", QStringLiteral("Destino"), 12, 56);
    cbPrecoFuturo = Cria<QCheckBox>(pnPrincipal, "cbPrecoFuturo");
    cbPrecoFuturo->setText(QStringLiteral("Enviar Preço Futuro"));
    cbPrecoFuturo->setGeometry(65, 54, 147, 17);
    cbPrecoFuturo->setChecked(false);

    edtDiretorio = Cria<QLineEdit>(pnPrincipal, "edtDiretorio");
    // Read-only: the folder comes only from the chooser or from the settings.
    edtDiretorio->setReadOnly(true);
    edtDiretorio->setGeometry(12, 72, 261, 21);
    // The filter opens the chooser when the field is clicked.
    edtDiretorio->installEventFilter(this);

    Button1 = Cria<QPushButton>(pnPrincipal, "Button1");
    Button1->setText(QStringLiteral("..."));
    Button1->setGeometry(280, 70, 25, 25);
    connect(Button1, &QPushButton::clicked, this, &TFCargaBalanca::Button1Click);

    BitBtn1 = CriaBotaoFigura(Panel3, "BitBtn1", QStringLiteral("Exportar"), FiguraExportar(), 4);
    BitBtn2 = CriaBotaoFigura(Panel3, "BitBtn2", QStringLiteral("Sair"), FiguraSair(), 63);
    connect(BitBtn1, &QToolButton::clicked, this, &TFCargaBalanca::BitBtn1Click);
    connect(BitBtn2, &QToolButton::clicked, this, &TFCargaBalanca::BitBtn2Click);

    // The lower panel first, then the upper one.
    QWidget::setTabOrder(BitBtn1, BitBtn2);
    QWidget::setTabOrder(BitBtn2, ComboBox1);
    QWidget::setTabOrder(ComboBox1, Button1);
    QWidget::setTabOrder(Button1, edtDiretorio);
    QWidget::setTabOrder(edtDiretorio, cbPrecoFuturo);
    BitBtn1->setFocus();
}

void TFCargaBalanca::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Only a show that comes from show() connects. A show the window system sends, such as a
    // restore from minimised, does not reconnect.
    if (!evento->spontaneous()) {
        ConectarBanco();
    }
}

void TFCargaBalanca::closeEvent(QCloseEvent* evento) {
    // The base implementation accepts the event, so the program ends unless something has refused
    // the close.
    QMainWindow::closeEvent(evento);
    // A tool window does not count for Qt's "last window closed", so the
    // main window ends the program itself.
    if (evento->isAccepted()) {
        QCoreApplication::quit();
    }
}

bool TFCargaBalanca::eventFilter(QObject* objeto, QEvent* evento) {
    // On a left-button release over the folder field, the chooser opens and the event is consumed,
    // so the field does not handle it.
    if (objeto == edtDiretorio && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        Button1Click();
        return true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void TFCargaBalanca::ConectarBanco() {
    try {
        // Settings are read before the connection is touched, so a file that cannot be read leaves
        // the connection as it was.
        const TConfiguracao cfg = LeConfiguracao(FArquivos);
        TConexao& conexao = FDm.ZConnection1;
        // Disconnecting first makes the new server, login and time limit apply to a fresh
        // connection.
        conexao.SetConnected(false);
        conexao.Server = cfg.Host;
        conexao.Password = cfg.Senha;
        conexao.Username = cfg.Login;
        conexao.Database = cfg.Nome;
        conexao.TempoLimiteConsulta = cfg.TempoLimite;
        conexao.SetConnected(true);
        TConsulta& query = FDm.QueryProduto;
        query.Close();
        query.Open();
        query.First();
        // Opening shows at once whether the query works; the rows are read by
        // the export. Left open, a large catalogue would keep the statement
        // running on the server, holding its locks and snapshot while the
        // window stays open.
        query.Close();
        // No match leaves the list without a selection, showing empty text.
        ComboBox1->setCurrentIndex(ComboBox1->findText(Texto(cfg.Modelo), Qt::MatchFixedString));
        // The saved folder is shown as it stands, without checking that it exists.
        edtDiretorio->setText(Texto(cfg.Caminho));
    } catch (const std::exception& e) {
        // Any failure, from the settings, the connection or the query, becomes a message. Controls
        // not yet reached keep their previous values.
        FDialogos.Mensagem(this, QString::fromUtf8(e.what()));
    }
}

void TFCargaBalanca::BitBtn1Click() {
    // When no make matches, as after an unmatched saved make, the model already on the generator
    // is used.
    if (auto modelo = ModeloDaMarca(Utf8(ComboBox1->currentText()))) {
        FZADeCargaBal1.Modelo = *modelo;
    }
    QString mensagem = QStringLiteral("Arquivo gerado com sucesso!");
    std::optional<TAvisoAchados> aviso;
    {
        CursorEspera cursor;
        try {
            ExportaProdutos(FDm, FZADeCargaBal1, cbPrecoFuturo->isChecked(),
                            Utf8(edtDiretorio->text()));
            // Findings are read only when the export succeeded.
            aviso = AvisoDosAchados(FZADeCargaBal1.Achados());
        } catch (const std::exception& e) {
            mensagem = QStringLiteral("Ocorreu o seguinte erro:\r\n") + QString::fromUtf8(e.what());
        }
    }
    FDialogos.Mensagem(this, mensagem);
    if (aviso) {
        FDialogos.Aviso(this, QString::fromStdString(aviso->Texto),
                        QString::fromStdString(aviso->Detalhes));
    }
    // The choices are saved after every export, whether it succeeded or failed.
    GravaIni();
}

void TFCargaBalanca::GravaIni() {
    // A failed save is reported, never thrown, so the window stays usable.
    try {
        GravaConfiguracaoCarga(FArquivos.Gravacao, Utf8(ComboBox1->currentText()),
                               Utf8(edtDiretorio->text()));
    } catch (const std::exception& e) {
        FDialogos.Mensagem(this, QString::fromUtf8(e.what()));
    }
}

void TFCargaBalanca::Button1Click() {
    if (auto pasta = FDialogos.EscolhePasta(
            this, QStringLiteral("Selecione o diretório onde serão gerados os arquivos:"))) {
        // A cancel keeps the folder already shown.
        edtDiretorio->setText(*pasta);
    }
}

void TFCargaBalanca::BitBtn2Click() {
    // close() leads to closeEvent, which ends the program.
    close();
}

void TFCargaBalanca::DownloadAtualizador1Click() {
    auto& atualizacao = atualizacao::qt::AtualizacaoDaAplicacao();
    // Disabled while a run goes on; a click already queued does nothing then.
    connect(&atualizacao, &atualizacao::qt::TAtualizacaoQt::Disponivel, DownloadAtualizador1,
            &QAction::setEnabled, Qt::UniqueConnection);
    atualizacao.VerificarAtualizacao(this);
}

} // namespace loja
