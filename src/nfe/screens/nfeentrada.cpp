#include "nfeentrada.h"

#include "certificadoa1.h"
#include "kxexception.h"
#include "nfewebservice.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>

std::function<TNfeConfiguracaoWs()> TNfeTelasSefaz::Configuracao = [] {
    return TNfeWebService::ConfiguracaoDaSessao();
};

std::function<void(TCertificadoA1&)> TNfeTelasSefaz::AbreCertificado = [](TCertificadoA1& certificado) {
    TNfeWebService::AbreCertificadoDaSessao(certificado);
};

std::function<bool(QWidget*, QString*)> TNfeTelasSefaz::PedeEmissao = [](QWidget* parent, QString* texto) {
    bool ok = false;
    *texto = QInputDialog::getText(parent, QStringLiteral("Emissao"), QStringLiteral("Emissao"), QLineEdit::Normal,
                                   QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), &ok);
    return ok;
};

std::function<QString(QWidget*, const QString&)> TNfeTelasSefaz::EscolhePasta = [](QWidget* parent,
                                                                                  const QString& titulo) {
    return QFileDialog::getExistingDirectory(parent, titulo);
};

std::function<void(const QUrl&)> TNfeTelasSefaz::AbreUrl = [](const QUrl& endereco) {
    QDesktopServices::openUrl(endereco);
};

std::function<QString(QWidget*, const QString&, const QString&)> TNfeTelasSefaz::SalvaArquivo =
    [](QWidget* parent, const QString& proposto, const QString& filtro) {
        QFileDialog dialogo(parent, QString(), proposto, filtro);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("xml"));
        dialogo.selectFile(proposto);
        return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
    };

std::function<QString(QWidget*, const QString&)> TNfeTelasSefaz::AbreArquivo = [](QWidget* parent,
                                                                                  const QString& filtro) {
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filtro);
};

QDate TNfeTelasSefaz::LeData(const QString& texto)
{
    const QString limpo = texto.trimmed();
    QDate data = QDate::fromString(limpo, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        data = QDate::fromString(limpo, QStringLiteral("d/M/yyyy"));
    if (!data.isValid())
        throw EKxError(QStringLiteral("-\"%1\" não é uma data válida. Informe a emissão como dd/mm/aaaa.").arg(limpo));
    return data;
}
