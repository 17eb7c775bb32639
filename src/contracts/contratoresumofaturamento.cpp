/*
 * Builds the client's billing-summary report in code and sends it as a PDF by e-mail.
 * CriaRelatorio lays out a landscape page over the given dataset. It has a header (logo, company
 * with printing date-time, user, title, page number, period, client), a group per Data value with
 * column titles and totals, the detail rows, overall totals, and a footer with the product's name
 * and version. Periodo, TextoCliente and NomeArquivo build the texts and the file name that
 * callers pass around. EnviaPorEmail writes a report to a unique temporary PDF, mails it and
 * deletes it.
 */
#include "contratoresumofaturamento.h"

#include "contratomanutencaohandle.h"

#include "erpinfo.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxtextutils.h"
#include "kxversion.h"
#include "ravereporthandle.h"
#include "relatorio.h"
#include "runtimesession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>

const QString TContratoResumoFaturamento::Titulo = QStringLiteral("Resumo de Faturamento");

namespace contratoresumofaturamento {

// Money mask shared by the value columns and by all totals.
const QString kValor = QStringLiteral("###,##0.00");
const Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;

// Every text of the report uses Arial; only the size, bold and italic vary.
QFont Fonte(double tamanho, bool negrito = false, bool italico = false)
{
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(tamanho);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    return fonte;
}

} // namespace contratoresumofaturamento

using namespace contratoresumofaturamento;

// Both dates are written as dd/MM/yyyy, and an invalid QDate gives an empty part.
QString TContratoResumoFaturamento::Periodo(const QDate& inicio, const QDate& fim)
{
    return QStringLiteral("Período: ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
           fim.toString(QStringLiteral("dd/MM/yyyy"));
}

// The key is written in plain decimal and the name trimmed, so 12 and " ANA " give "12 - ANA".
QString TContratoResumoFaturamento::TextoCliente(qint64 cliente, const QString& nome)
{
    return QString::number(cliente) + QStringLiteral(" - ") + nome.trimmed();
}

// Slashes are removed so the client text cannot name a subfolder; "12 - A/B" becomes "12 - AB.pdf"
// in the folder, after RemoveAccents.
QString TContratoResumoFaturamento::NomeArquivo(const QString& pasta, const QString& textoCliente)
{
    QString nome = textoCliente;
    nome.remove(QLatin1Char('\\')).remove(QLatin1Char('/'));
    return QDir(pasta).filePath(RemoveAccents(nome) + QStringLiteral(".pdf"));
}

std::unique_ptr<TRelatorio> TContratoResumoFaturamento::CriaRelatorio(TKxDataSet* dados, const QString& periodo,
                                                                      const QString& cliente)
{
    auto relatorio = std::make_unique<TRelatorio>(QStringLiteral("ResumoFaturamento"));
    relatorio->Titulo = QStringLiteral("Relatório");
    relatorio->Visao().Nome = QStringLiteral("dv");
    relatorio->Visao().Dados = dados;
    // Date fields get the report's dd/mm/yy mask, and quantity and value fields get the money
    // mask.
    for (const char* campo : {"Data", "Inicio", "Termino", "UltAjuste", "UltCob"})
        relatorio->Visao().SetFormato(QString::fromLatin1(campo), QStringLiteral("dd/mm/yy"));
    for (const char* campo : {"VlrUnItem", "Qtde", "VlrItem"})
        relatorio->Visao().SetFormato(QString::fromLatin1(campo), kValor);

    TRelatorioPagina* pagina = relatorio->AdicionaPagina(QStringLiteral("Resumo"));
    pagina->Orientacao = QPageLayout::Landscape;
    TRelatorioBanda* cab = pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoPagina, QStringLiteral("Cab"), 30);
    QString logotipo;
    TRaveReportHandle::LogotipoEmpresa(logotipo);
    // The logo is drawn only when the company has a logo path and that file exists.
    if (!logotipo.isEmpty() && QFileInfo::exists(logotipo)) {
        TRelatorioControle* logo = cab->Adiciona(TRelatorioControleTipo::Figura, QStringLiteral("Logo"), QRectF(0, 0, 40, 18));
        logo->Figura = QImage(logotipo);
    }
    // The system date-time of printing is added after the company name and its " - " separator.
    TRelatorioControle* empresa = cab->Texto(QStringLiteral("EmpresaDataHora"), QRectF(45, 0, 180, 5),
                                             RunTimeSession()->GetERPInfo()->NomeEmpresa.trimmed() + QStringLiteral(" - "));
    empresa->Sistema = TRelatorioSistema::DataHoraImpressao;
    cab->Texto(QStringLiteral("NomeUsuario"), QRectF(45, 5, 180, 5), RunTimeSession()->GetERPInfo()->NomeCooperador);
    cab->Texto(QStringLiteral("Titulo"), QRectF(0, 11, 277, 7), Titulo, Qt::AlignCenter)->Fonte = Fonte(12, true, true);
    TRelatorioControle* folha =
        cab->Texto(QStringLiteral("Pagina"), QRectF(237, 0, 40, 5), QStringLiteral("Página: "), kDireita);
    // The system page number follows the "Página: " text.
    folha->Sistema = TRelatorioSistema::NumeroFolha;
    cab->Texto(QStringLiteral("Periodo"), QRectF(0, 20, 130, 5), periodo);
    cab->Texto(QStringLiteral("Cliente"), QRectF(130, 20, 147, 5), QStringLiteral("Cliente: ") + cliente);

    struct TColuna {
        const char* titulo;
        const char* campo;
        double x, largura;
        bool direita;
        bool repete;  // printed on a repeated item's row
    };
    // Each column's title goes in the group header and its field goes in the detail band, at the
    // same x and width, so titles and values line up.
    const TColuna colunas[] = {
        {"Contrato", "Numero Contrato", 0, 22, false, false},
        {"Desc. Produto/Serviço", "Descricao", 23, 85, false, false},
        {"Inicio", "Inicio", 109, 15, false, false},
        {"Término", "Termino", 125, 15, false, false},
        {"Ult. Ajuste", "UltAjuste", 141, 16, false, false},
        {"Ult. Cob.", "UltCob", 158, 15, false, false},
        {"Vrl. Un.", "VlrUnItem", 174, 20, true, false},
        {"Qtde", "Qtde", 195, 15, true, false},
        {"Vlr. Total", "VlrItem", 211, 22, true, false},
        {"Série/Lic", "Serie", 234, 21, false, true},
    };
    // The group breaks on Data, and its header with the column titles repeats on every new page.
    TRelatorioBanda* grupo =
        pagina->AdicionaBanda(TRelatorioBandaTipo::CabecalhoGrupo, QStringLiteral("Grupo"), 11, QStringLiteral("Data"));
    grupo->RepeteNovaPagina = true;
    grupo->Dado(QStringLiteral("GrupoData"), QRectF(0, 0, 40, 5), QStringLiteral("Data"))->Fonte = Fonte(8, true);
    TRelatorioBanda* detalhe = pagina->AdicionaBanda(TRelatorioBandaTipo::Detalhe, QStringLiteral("Detalhe"), 5);
    for (const TColuna& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        grupo->Texto(QStringLiteral("lbl") + campo, QRectF(c.x, 6, c.largura, 5), QString::fromUtf8(c.titulo),
                     c.direita ? kDireita : (Qt::AlignLeft | Qt::AlignVCenter))
            ->Fonte = Fonte(7, true);
        detalhe->Dado(QStringLiteral("txt") + campo, QRectF(c.x, 0, c.largura, 5), campo,
                      c.direita ? kDireita : (Qt::AlignLeft | Qt::AlignVCenter))
            ->Reticencias = true;
    }
    // Hidden Data control of almost no size in the detail band. AntesImprimir recolours it along
    // with the others.
    detalhe->Dado(QStringLiteral("txtData"), QRectF(0, 0, 0.1, 0.1), QStringLiteral("Data"))->Visivel = false;
    // Licenca sits to the right of the Série/Lic column, outside the column table, and like Serie
    // it is never printed white.
    detalhe->Dado(QStringLiteral("txtLicenca"), QRectF(256, 0, 21, 5), QStringLiteral("Licenca"))->Reticencias = true;
    // A repeated item shows only its series and licence: the rest is printed white.
    detalhe->AntesImprimir = [dados](TRelatorioBanda& banda) {
        // Reads the current row's Flag through the captured dataset pointer, which must stay valid
        // for as long as the report prints.
        const bool repetido = dados->FieldByName(QStringLiteral("Flag"))->AsString().trimmed() == QLatin1String("X");
        for (const char* nome : {"txtNumero Contrato", "txtData", "txtInicio", "txtDescricao", "txtTermino",
                                 "txtUltAjuste", "txtUltCob", "txtVlrUnItem", "txtQtde", "txtVlrItem"})
            if (TRelatorioControle* controle = banda.Controle(QString::fromLatin1(nome)))
                controle->Cor = repetido ? QColor(Qt::white) : QColor(Qt::black);
    };
    // Adds the label and the sums of Qtde, VlrUnItem and VlrItem to a band, each placed at its
    // column's x and width, found by field name in colunas. With comData, the group's Data is
    // printed beside the label.
    const auto somas = [&](TRelatorioBanda* banda, TRelatorioSoma soma, const QString& rotulo, bool comData) {
        banda->Texto(QStringLiteral("lblTotal") + rotulo, QRectF(109, 1, 30, 5), rotulo)->Fonte = Fonte(8, true);
        if (comData)
            banda->Dado(QStringLiteral("TotalData"), QRectF(141, 1, 30, 5), QStringLiteral("Data"))->Fonte = Fonte(8, true);
        for (const char* campo : {"Qtde", "VlrUnItem", "VlrItem"}) {
            const TColuna* coluna = nullptr;
            for (const TColuna& c : colunas)
                if (qstrcmp(c.campo, campo) == 0)
                    coluna = &c;
            TRelatorioControle* total = banda->Dado(QStringLiteral("sum") + rotulo + QString::fromLatin1(campo),
                                                    QRectF(coluna->x, 1, coluna->largura, 5), QString::fromLatin1(campo),
                                                    kDireita);
            total->Soma = soma;
            total->Formato = kValor;
            total->Fonte = Fonte(8, true);
        }
    };
    // Group-footer sums cover each Data group, and the summary band sums the whole report.
    somas(pagina->AdicionaBanda(TRelatorioBandaTipo::RodapeGrupo, QStringLiteral("Grupo"), 7, QStringLiteral("Data")),
          TRelatorioSoma::Grupo, QStringLiteral("Total"), true);
    somas(pagina->AdicionaBanda(TRelatorioBandaTipo::Resumo, QStringLiteral("Resumo"), 7), TRelatorioSoma::Relatorio,
          QStringLiteral("Total Geral"), false);
    TRelatorioBanda* rod = pagina->AdicionaBanda(TRelatorioBandaTipo::RodapePagina, QStringLiteral("Rod"), 6);
    // The footer reads the product name and version of the running file, and trimming drops the
    // blanks at the ends.
    const QString sistema = GetFileVersionText(QString(), QStringLiteral("ProductName")) + QLatin1Char(' ') +
                            GetFileVersionText(QString(), QStringLiteral("ProductVersion"));
    rod->Texto(QStringLiteral("Sistema"), QRectF(0, 0, 277, 5), sistema.trimmed(), Qt::AlignCenter)->Fonte =
        Fonte(7, false, true);
    return relatorio;
}

void TContratoResumoFaturamento::EnviaPorEmail(const TRelatorio& relatorio, const QString& pastaTemporaria,
                                               qint64 cliente, QStringList& log)
{
    // A blank folder falls back to the system temporary directory.
    const QString pasta = pastaTemporaria.trimmed().isEmpty() ? QDir::tempPath() : pastaTemporaria.trimmed();
    // Each send its own file: two workstations on one shared folder, or two
    // clients in a row, never write over each other's attachment.
    QTemporaryFile reserva(QDir(pasta).filePath(QStringLiteral("Resumo_%1_XXXXXX.pdf").arg(cliente)));
    // XXXXXX is replaced by unique characters, so client 12 gets "Resumo_12_" plus six of them.
    // The file is kept after close so GeraPDF can write to that name.
    reserva.setAutoRemove(false);
    // If the file cannot be created, the method raises before anything is sent.
    if (!reserva.open())
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo temporário em %1.").arg(pasta));
    const QString arquivo = reserva.fileName();
    reserva.close();
    // The PDF is removed whether sending succeeds or throws, and the exception still reaches the
    // caller.
    try {
        relatorio.GeraPDF(arquivo);
        TContratoManutencaoHandle::EnviaResumoFaturamento(arquivo, cliente, log);
    } catch (...) {
        QFile::remove(arquivo);
        throw;
    }
    QFile::remove(arquivo);
}
