/*
 * Prepares report projects for printing. The helpers find a data view, or a control by report
 * index, page and name, and refuse a control of the wrong kind. The public methods set texts,
 * figures, data fields, memo lines, dialog texts and PDF output. PrepareReport checks the view and
 * can fill the standard header and footer from the session, the connection's clock and the program
 * version. LogotipoEmpresa reads the logo file name that callers can pass on to PrepareReport.
 */
#include "ravereporthandle.h"

#include "cooperador.h"
#include "empresadao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxversion.h"
#include "relatorioprojeto.h"
#include "runtimesession.h"

#include <QDir>
#include <QImage>
#include <memory>

namespace ravereporthandle {

TRelatorioVisao* VisaoObrigatoria(TRelatorioProjeto* project, const QString& dataViewName)
{
    // A null project is treated like a missing view, so the caller gets the same error either way.
    TRelatorioVisao* visao = project ? project->Visao(dataViewName) : nullptr;
    if (!visao)
        throw EKxError(QStringLiteral("-Visão de dados \"%1\" não encontrada no relatório.").arg(dataViewName));
    return visao;
}

TRelatorioControle* ControleDoTipo(TRelatorioProjeto* project, int reportIndex, const QString& pageName,
                                   const QString& name, TRelatorioControleTipo tipo, const QString& tipoNome)
{
    TRelatorioControle* controle = TRaveReportHandle::FindControl(project, reportIndex, pageName, name);
    // A missing control is not an error: the null passes through and the caller skips it. Only a
    // control of another kind raises.
    if (controle && controle->Tipo() != tipo)
        throw EKxError(QStringLiteral("-O controle \"%1\" da página \"%2\" não é %3.").arg(name, pageName, tipoNome));
    return controle;
}

} // namespace ravereporthandle

TRelatorioControle* TRaveReportHandle::FindControl(TRelatorioProjeto* project, int reportIndex,
                                                   const QString& pageName, const QString& name)
{
    // A null project or a report index the project does not have gives null rather than an
    // exception.
    const TRelatorio* relatorio = project ? project->Relatorio(reportIndex) : nullptr;
    return relatorio ? relatorio->Controle(pageName, name) : nullptr;
}

void TRaveReportHandle::PrepareReport(TRelatorioProjeto* project, const QString& dataViewName, bool fillHeader,
                                      const QString& logoFileName)
{
    // The layer reads the fields when it lays the report out: the view only
    // has to exist.
    ravereporthandle::VisaoObrigatoria(project, dataViewName);
    if (!fillHeader)
        return;
    TSession* sessao = RunTimeSession()->GetSession();
    const QString empresa = RunTimeSession()->GetERPInfo()->NomeEmpresa.trimmed();
    const QDateTime agora = TKxConnection::GetDefault()->DATETIME();
    // The pattern's single space, between date and time, becomes " - ", so the result reads
    // "dd/MM/yyyy - hh:mm:ss".
    const QString dataHora = agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).replace(QLatin1Char(' '),
                                                                                              QStringLiteral(" - "));
    // The header controls sit on page "Cab" of report 1 and the footer on page "Rod". A report
    // without one of these controls is left as it is, because the setters ignore a missing
    // control.
    SetText(QStringLiteral("EmpresaDataHora"), QStringLiteral("Cab"), empresa + QStringLiteral(" - ") + dataHora,
            project, 1);
    SetText(QStringLiteral("NomeUsuario"), QStringLiteral("Cab"),
            QStringLiteral("Usuário: ") + sessao->GetCooperador()->Nome(), project, 1);
    // An empty logo name leaves the logo control hidden rather than failing.
    SetBitmap(QStringLiteral("LogoEmpresa"), QStringLiteral("Cab"), logoFileName, project, 1);
    TKovaVersion versao;
    GetKovaVersion(versao);
    const QString sistema = QStringLiteral("Kova ERP v.") + versao.FullVersion + QStringLiteral(" - NF-e 4.00");
    // A report from the designer has its footer in report 2.
    SetText(QStringLiteral("NomeSistema"), QStringLiteral("Rod"), sistema, project, 2);
    // A report laid out in code keeps its footer in report 1.
    SetText(QStringLiteral("NomeSistema"), QStringLiteral("Rod"), sistema, project, 1);
}

bool TRaveReportHandle::ConnectDataSet(TKxClientDataSet* dataSet, TRelatorioVisao* connection)
{
    // A null or inactive data set, or a null view, is refused and leaves the view's data
    // unchanged. The result tells the caller whether the link was made.
    if (!dataSet || !dataSet->Active() || !connection)
        return false;
    connection->Dados = dataSet;
    return true;
}

void TRaveReportHandle::SetFieldDisplayFormat(const QString& fieldName, const QString& displayFormat,
                                              const QString& dataViewName, TRelatorioProjeto* project)
{
    ravereporthandle::VisaoObrigatoria(project, dataViewName)->SetFormato(fieldName, displayFormat);
}

void TRaveReportHandle::SetText(const QString& name, const QString& pageName, const QString& text,
                                TRelatorioProjeto* project, int reportIndex)
{
    if (TRelatorioControle* controle = ravereporthandle::ControleDoTipo(
            project, reportIndex, pageName, name, TRelatorioControleTipo::Texto, QStringLiteral("um texto")))
        controle->Texto = text;
}

void TRaveReportHandle::SetBitmap(const QString& name, const QString& pageName, const QString& fileName,
                                  TRelatorioProjeto* project, int reportIndex)
{
    TRelatorioControle* controle = ravereporthandle::ControleDoTipo(
        project, reportIndex, pageName, name, TRelatorioControleTipo::Figura, QStringLiteral("uma figura"));
    if (!controle)
        return;
    // Hidden first, so that an empty name or a failed load leaves the control hidden. It is shown
    // only after a picture has loaded.
    controle->Visivel = false;
    if (fileName.isEmpty())
        return;
    QImage figura;
    if (!figura.load(fileName))
        throw EKxError(QStringLiteral("-Não foi possível carregar a figura do arquivo %1.")
                           .arg(QDir::toNativeSeparators(fileName)));
    controle->Figura = figura;
    controle->Visivel = true;
}

void TRaveReportHandle::SetDataText(const QString& name, const QString& pageName, const QString& dataField,
                                    TRelatorioProjeto* project, int reportIndex, bool visible)
{
    if (TRelatorioControle* controle = ravereporthandle::ControleDoTipo(
            project, reportIndex, pageName, name, TRelatorioControleTipo::TextoDado, QStringLiteral("um campo"))) {
        controle->CampoDado = dataField;
        controle->Visivel = visible;
    }
}

void TRaveReportHandle::SetMemoLines(const QString& name, const QString& pageName, const QStringList& lines,
                                     TRelatorioProjeto* project, int reportIndex)
{
    if (TRelatorioControle* controle = ravereporthandle::ControleDoTipo(
            project, reportIndex, pageName, name, TRelatorioControleTipo::Memo, QStringLiteral("um memo")))
        controle->Texto = lines.join(QStringLiteral("\r\n"));
}

void TRaveReportHandle::SetupSystem(TRelatorioProjeto* project, const QString& title)
{
    // The project is used without a null check, so the caller must pass one.
    TRelatorioTextos& textos = project->Textos;
    textos.StatusArquivo = QStringLiteral("Gerando página %p");
    textos.StatusImpressora = QStringLiteral("Imprimindo página %p");
    textos.TituloImpressao = title;
    textos.TituloVisualizacao = QStringLiteral("Pré-visualização do relatório");
    textos.TituloOpcoes = QStringLiteral("Opções");
    textos.TituloStatus = QStringLiteral("Status do relatório");
}

void TRaveReportHandle::CreateRenderers(const TRenderOptions& options, TRelatorioProjeto* project)
{
    // Nothing changes unless output is active and PDF is chosen. PDF becomes the default output
    // only when the chosen default is exactly "PDF", in that case.
    if (!options.Ativo || !options.PDF)
        return;
    project->SaidaPDF = true;
    if (options.UsaPadrao && options.NomePadrao == QLatin1String("PDF"))
        project->SaidaPadrao = QStringLiteral("PDF");
}

void TRaveReportHandle::FreeRenderers(TRelatorioProjeto* project)
{
    // Clears both settings whatever CreateRenderers set, so calling it without a prior create is
    // harmless.
    project->SaidaPDF = false;
    project->SaidaPadrao.clear();
}

void TRaveReportHandle::LogotipoEmpresa(QString& fileName)
{
    // The unique pointer frees the query when the method returns, including when Open throws.
    std::unique_ptr<TKxDataSet> consulta(TKxDataSet::CreateQuery(TEmpresaDAO::SqlLogotipo()));
    consulta->SetParamByName(QStringLiteral("PK_EMPRESAS"), RunTimeSession()->GetERPInfo()->IdEmpresa);
    consulta->Open();
    // With no row for the current company the name is empty, which PrepareReport passes to
    // SetBitmap as a hidden logo.
    fileName = consulta->IsEmpty() ? QString() : consulta->Fields(0)->AsString();
}
