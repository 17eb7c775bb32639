/*
 * Adapts the layout import form to products. The base form drives the pages and calls these
 * overrides to check the choices, read the file into Buffer, report rows with errors, write the
 * rows and caption the counts. An extra box on the first page adds a product group lookup, bound
 * to the one-row Grupo dataset, and a choice between product and service. Spreadsheet files skip
 * the layout and group checks and go to the Excel reader; layout files need both choices. Writing
 * goes through TProdImpHandle with the given mode and log path, and the log path is then shown on
 * the fifth result line.
 */
#include "frmprodimpnnf.h"

#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmProdImpNNF::TfrmProdImpNNF(QWidget* parent)
    : TFrmImportacaoLayout(parent)
{
    setObjectName(QStringLiteral("frmProdImpNNF"));
    setWindowTitle(QStringLiteral("Importação de Produtos"));
    m_tituloCodigo = QStringLiteral("Código Produto");

    Grupo = new TKxDataSet(this);
    Grupo->setObjectName(QStringLiteral("Grupo"));
    TKxFieldDef d;
    d.Name = QStringLiteral("pk_grupoprod");
    d.DataType = ftInteger;
    // One integer field. The table is built and its single row appended in FormCreate, after the
    // base setup.
    Grupo->FieldDefs() = {d};
    m_dsGrupo = new TKxDataSource(this);
    m_dsGrupo->SetDataSet(Grupo);

    auto* caixa = new QGroupBox(tsBegin);
    auto* g = new QGridLayout(caixa);
    pk_grupoprod = new TKxLocateCode(caixa);
    pk_grupoprod->setObjectName(QStringLiteral("pk_grupoprod"));
    pk_grupoprod->LocateTable = QStringLiteral("fatgrupoprod");
    pk_grupoprod->SetLocateKeyField(QStringLiteral("pk_grupoprod"));
    pk_grupoprod->SetLocateSearchFields(QStringLiteral("descricao"));
    pk_grupoprod->SetLocateDisplayField(QStringLiteral("descricao"));
    pk_grupoprod->LocateWhereActiveInCad = true;
    pk_grupoprod->SetDataSource(m_dsGrupo);
    pk_grupoprod->SetDataField(QStringLiteral("pk_grupoprod"));
    g->addWidget(new QLabel(QStringLiteral("Grupo de Produto"), caixa), 0, 0);
    g->addWidget(pk_grupoprod, 0, 1);
    rdbProduto = new QRadioButton(QStringLiteral("Produto"), caixa);
    rdbProduto->setObjectName(QStringLiteral("rdbProduto"));
    // Product is the default choice. Importa sends "S" only when service is checked and "P"
    // otherwise.
    rdbProduto->setChecked(true);
    rdbServico = new QRadioButton(QStringLiteral(" Serviço"), caixa);
    rdbServico->setObjectName(QStringLiteral("rdbServico"));
    g->addWidget(rdbProduto, 1, 1);
    g->addWidget(rdbServico, 2, 1);
    m_inicio->addWidget(caixa);
    m_inicio->addStretch(1);
    AdicionaLegenda();
}

TfrmProdImpNNF::~TfrmProdImpNNF() = default;

void TfrmProdImpNNF::FormCreate()
{
    TFrmImportacaoLayout::FormCreate();
    // The dataset is closed and rebuilt, then one row is appended for the group lookup to write
    // into.
    Grupo->Close();
    Grupo->CreateDataSet();
    Grupo->Append();
}

qint64 TfrmProdImpNNF::GrupoEscolhido() const
{
    // Returns 0 when the dataset is not open, the field is not found or the field is null. A group
    // not yet chosen therefore reads as 0 and fails the check in ConfereEscolhas.
    TKxField* f = Grupo->Active() ? Grupo->FindField(QStringLiteral("pk_grupoprod")) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool TfrmProdImpNNF::ConfereEscolhas(const QString& arquivo)
{
    // A Planilha file passes with no further check. A PlanilhaAntiga file is refused with
    // kXlsRecusado minus its first character, and focus returns to the file name. A Layout file
    // falls through to the layout and group checks.
    switch (importacao::TipoArquivo(arquivo)) {
    case importacao::TTipoArquivo::Planilha:
        return true;
    case importacao::TTipoArquivo::PlanilhaAntiga:
        KxShowMessage(QString::fromUtf8(importacao::kXlsRecusado).mid(1));
        VoltaInicio(NomeArquivo);
        return false;
    case importacao::TTipoArquivo::Layout:
        break;
    }
    // The layout is checked before the group, so with both missing only the layout message appears
    // and focus goes to pk_layout.
    if (LayoutEscolhido() <= 0) {
        KxShowMessage(QStringLiteral("Layout não informado."));
        VoltaInicio(pk_layout);
        return false;
    }
    if (GrupoEscolhido() <= 0) {
        KxShowMessage(QStringLiteral("Grupo não informado."));
        VoltaInicio(pk_grupoprod);
        return false;
    }
    return true;
}

void TfrmProdImpNNF::LeArquivo(const QString& arquivo, qint64 layout)
{
    TProdImpHandle h;
    // Spreadsheets are read without the layout or the group; only the layout reader receives the
    // chosen group.
    if (importacao::TipoArquivo(arquivo) == importacao::TTipoArquivo::Planilha)
        h.LeArquivoExcel(arquivo, Buffer);
    else
        h.LeArquivoLayout(arquivo, layout, GrupoEscolhido(), Buffer);
}

QVector<QPair<QString, QString>> TfrmProdImpNNF::LinhasComErro() const
{
    QVector<QPair<QString, QString>> erros;
    // Only lines with a non-empty MENS_ERRO are listed, each paired with its product code.
    for (const TProdImpLinha& l : Buffer.Linhas)
        if (!l.MENS_ERRO.isEmpty())
            erros.append({l.PK_PRODUTO, l.MENS_ERRO});
    return erros;
}

TImportacaoContagem TfrmProdImpNNF::Importa(const QString& modo)
{
    TProdImpHandle h;
    h.Modo = modo;
    h.ProdutoServico = rdbServico->isChecked() ? QStringLiteral("S") : QStringLiteral("P");
    h.ArquivoLog = ArquivoLog;
    h.GravaProdutos(Buffer);
    // The fifth caption and value pair is relabelled to show the log path, written with native
    // separators.
    Legendas[4]->setText(QStringLiteral("Nome do arquivo log de inconsistências gerado"));
    Valores[4]->setText(QDir::toNativeSeparators(ArquivoLog));
    return h.Contagem;
}

void TfrmProdImpNNF::MostraMensagem(const QString& texto)
{
    KxShowMessage(texto);
}

QStringList TfrmProdImpNNF::LegendasContagem() const
{
    QStringList legendas = {QStringLiteral("Número de registros do arquivo"),
                            QStringLiteral("Número de registros importados sem inconsistência"),
                            QStringLiteral("Número de registros importados com inconsistência"),
                            QStringLiteral("Número de registros não importados")};
    // Each caption is padded with spaces to 50 characters. For example, the 30-character first
    // caption gains 20 spaces. Captions longer than 50 are not cut.
    for (QString& l : legendas)
        l = l.leftJustified(50, u' ');
    return legendas;
}

QString TfrmProdImpNNF::MensagemComErros() const
{
    return QStringLiteral("Foram encontrados erros nos dados a serem importados.\n\r"
                          "Para importar apenas os registros corretos, clique no botão Avançar.");
}
