// The main window: scale make, target folder and future-price choice, the
// export command, and the settings kept in "arquivo.ini".
#pragma once

#include "app/Configuracao.hpp"
#include "app/Dialogos.hpp"
#include "app/UDM1.hpp"
#include "cargabal/ZADeCargaBal.hpp"

#include <QMainWindow>
#include <string>

// Forward declarations suffice, because the header holds only pointers to these classes.
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QToolButton;

namespace loja {

// Holds references to the data module and the dialogs, which must outlive the window, and owns the
// load generator.
class TFCargaBalanca : public QMainWindow {
    Q_OBJECT
public:
    // `arquivos` are the settings files; `dialogos` shows messages and the
    // folder chooser.
    TFCargaBalanca(TDM1& dm, TArquivosConfiguracao arquivos, IDialogos& dialogos,
                   QWidget* pai = nullptr);
    ~TFCargaBalanca() override;

    // Gives callers the window's own generator by reference.
    cargabal::TZADeCargaBal& ZADeCargaBal1() { return FZADeCargaBal1; }

public slots:
    void ConectarBanco();
    void BitBtn1Click();
    void GravaIni();
    void Button1Click();
    void BitBtn2Click();
    void DownloadAtualizador1Click();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaControles();
    QToolButton* CriaBotaoFigura(QWidget* pai, const char* nome, const QString& texto,
                                 const QPixmap& figura, int esquerda);

    // FDm and FDialogos are not owned by the window.
    TDM1& FDm;
    TArquivosConfiguracao FArquivos;
    IDialogos& FDialogos;
    // The generator lives as long as the window, so a model set by one export stays for the next
    // when the make text matches none.
    cargabal::TZADeCargaBal FZADeCargaBal1;

    // Each control is created and parented in CriaControles, and Qt deletes it through its parent;
    // each pointer is null before CriaControles runs.
    QMenuBar* MainMenu1 = nullptr;
    QAction* DownloadAtualizador1 = nullptr;
    QLabel* imgFundo = nullptr;
    QFrame* pnFundo = nullptr;
    QFrame* pnPrincipal = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* cbPrecoFuturo = nullptr;
    QLineEdit* edtDiretorio = nullptr;
    QPushButton* Button1 = nullptr;
    QFrame* Panel3 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn2 = nullptr;
};

} // namespace loja
