/*
 * Implements the dialog seam with modal Qt boxes titled with the application name. Each box runs
 * through exec(), so a call returns only after the user closes it. The folder chooser turns Qt's
 * empty result on cancel into nothing.
 */
#include "app/Dialogos.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace loja {

void TDialogosQt::Mensagem(QWidget* pai, const QString& texto) {
    // Callers such as the window break lines with CR LF; only LF is kept, so the box does not show
    // a stray character at each break.
    QMessageBox caixa(QMessageBox::NoIcon, QApplication::applicationName(),
                      QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                      QMessageBox::Ok, pai);
    caixa.exec();
}

void TDialogosQt::Aviso(QWidget* pai, const QString& texto, const QString& detalhes) {
    QMessageBox caixa(QMessageBox::Warning, QApplication::applicationName(), texto, QMessageBox::Ok,
                      pai);
    if (!detalhes.isEmpty()) {
        caixa.setDetailedText(detalhes);
    }
    caixa.exec();
}

std::optional<QString> TDialogosQt::EscolhePasta(QWidget* pai, const QString& titulo) {
    // Starts at the desktop with nothing preselected; folders only, and no
    // way to create one from here.
    const QString pasta = QFileDialog::getExistingDirectory(
        pai, titulo, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    // An empty path is what the chooser returns when the user cancels.
    if (pasta.isEmpty()) {
        return std::nullopt;
    }
    return pasta;
}

} // namespace loja
