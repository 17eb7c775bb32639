#include "manopernota.h"

#include "config.h"
#include "descricoesgrade.h"
#include "dmfatfis.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manopernota {

const QString kCodigoExiste = QStringLiteral("Este código de operação de nota já existe.");

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

bool CodigoJaExiste(TKxDataSet* operacao)
{
    bool ok = false;
    const qint64 codigo = Texto(operacao, "PK_OPERNOTA").toLongLong(&ok);
    return ok && RecordExistsByValues(Conexao(operacao), QStringLiteral("FATOPERNOTA"),
                                      {QStringLiteral("PK_OPERNOTA")}, {codigo});
}

}  // namespace manopernota

TManOperNota::TManOperNota(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManOperNota"));
    SetCaption(QStringLiteral("Operações de Nota Fiscal"));
    qFatOperNota = DmFatFis()->qFatOperNota;
    qFatOperNotaAdj = DmFatFis()->qFatOperNotaAdj;
    qSelFatOperNota = DmFatFis()->qSelFatOperNota;
    qAutoFiscalPadrao = DmFatFis()->qAutoFiscalPadrao;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT PK_OPERNOTA AS CODIGO, DESCRICAO,"),
                         QStringLiteral("  CASE SENTIDO WHEN 'E' THEN 'Entrada' WHEN 'S' THEN 'Saida' END AS SENTIDO"),
                         QStringLiteral("FROM FATOPERNOTA")});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,SENTIDO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",SENTIDO\"Sentido\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaDados();
    CriaDetalhes();
}

TManOperNota::~TManOperNota() = default;

void TManOperNota::CriaDados()
{
    TKxDataSource* ds = DmFatFis()->dsOperNota;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setContentsMargins(12, 28, 12, 12);
    grid->setVerticalSpacing(18);
    auto edit = [this, ds](const char* name, const QString& caption, const char* field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(QString::fromLatin1(field));
        return e;
    };
    auto marca = [this, ds](QWidget* parent, const char* name, const QString& caption, const char* field) {
        auto* c = new TLabelDbCheckBox(parent);
        c->setObjectName(QString::fromLatin1(name));
        c->setText(caption);
        c->SetValueChecked(QStringLiteral("1"));
        c->SetValueUnchecked(QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(field));
        return c;
    };
    auto combo = [this, ds](const char* name, const QString& caption, const char* field, const QStringList& chaves,
                            const QStringList& textos) {
        auto* c = new TLabelDBComboBox(grpDados);
        c->setObjectName(QString::fromLatin1(name));
        c->SetCaption(caption);
        c->SetItems(textos);
        c->SetItemsKey(chaves);
        c->SetDataSource(ds);
        c->SetDataField(QString::fromLatin1(field));
        return c;
    };
    auto busca = [this, ds](const char* name, const QString& caption, const char* field, const char* tabela,
                            const char* chave, const char* descricao) {
        auto* l = new TKxLocateCode(grpDados);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = QString::fromLatin1(tabela);
        l->SetLocateKeyField(QString::fromLatin1(chave));
        l->SetLocateSearchFields(QString::fromLatin1(descricao));
        l->SetDataSource(ds);
        l->SetDataField(QString::fromLatin1(field));
        return l;
    };

    edtCodigo = edit("edtCodigo", QStringLiteral("Código"), "PK_OPERNOTA");
    edtCodigo->OnExit = [this](QWidget*) {
        if (qFatOperNota->Active() && qFatOperNota->State() == dsInsert && manopernota::CodigoJaExiste(qFatOperNota)) {
            Mensagem(manopernota::kCodigoExiste, 0);
            throw EKxAbort();
        }
    };
    edtDescricao = edit("edtDescricao", QStringLiteral("Descrição"), "DESCRICAO");
    edtDescricao->OnExit = [this](QWidget*) {
        if (manopernota::Editando(qFatOperNota) && ToolNavigator1->UltimaOperacao() != kxNavCancelar
            && manopernota::Texto(qFatOperNota, "DESCRICAO").isEmpty()) {
            MensagemCampoEmBranco(QStringLiteral("Descricao"));
            throw EKxAbort();
        }
    };
    cmbSentido = combo("cmbSentido", QStringLiteral("Sentido"), "SENTIDO", {QStringLiteral("S"), QStringLiteral("E")},
                       {QStringLiteral("SAIDA"), QStringLiteral("ENTRADA")});
    cmbSentido->OnExit = [this](QWidget*) {
        if (manopernota::Editando(qFatOperNota))
            AbreListaOperacoes();
    };
    grid->addWidget(edtCodigo, 0, 0);
    grid->addWidget(edtDescricao, 0, 1, 1, 2);
    grid->addWidget(cmbSentido, 0, 3);

    auto* configuracoes = new QGroupBox(QStringLiteral("Configurações"), grpDados);
    auto* c = new QGridLayout(configuracoes);
    struct TTipo {
        const char* nome;
        const char* caption;
        const char* coluna;
    };
    const TTipo tipos[] = {
        {"ckbDevolucao", "Devolução", "DEVOLUCAO"},
        {"ckbConsignacao", "Consignação", "CONSIGNACAO"},
        {"ckbBeneficiamento", "Beneficiamento", "BENEFICIAMENTO"},
        {"ckbEntregaFutura", "Entrega Futura", "ENTREGAFUTURA"},
        {"ckbComplIcms", "Complemento ICMS", "COMPLICMS"},
        {"ckbComplIpi", "Complemento IPI", "COMPLIPI"},
        {"ckbComplFrete", "Complemento Frete", "COMPLFRETE"},
        {"ckbComplDespesa", "Complemento Despesa", "COMPLDESPESA"},
    };
    for (const TTipo& t : tipos) {
        TLabelDbCheckBox* box = marca(configuracoes, t.nome, QString::fromUtf8(t.caption), t.coluna);
        c->addWidget(box, int(ckbTipos.size()) / 2, int(ckbTipos.size()) % 2);
        connect(box, &QCheckBox::clicked, this, [this, box] { TipoClick(box); });
        ckbTipos << box;
    }
    ckbBeneficiamento = ckbTipos.at(2);
    cmbOperacaoBenef = new TLabelDBComboBox(configuracoes);
    cmbOperacaoBenef->setObjectName(QStringLiteral("cmbOperacaoBenef"));
    cmbOperacaoBenef->SetItems({QStringLiteral("1 - A BENEFICIAR"), QStringLiteral("2 - BENEFICIADA")});
    cmbOperacaoBenef->SetItemsKey({QStringLiteral("1"), QStringLiteral("2")});
    cmbOperacaoBenef->SetDataSource(ds);
    cmbOperacaoBenef->SetDataField(QStringLiteral("OPERACAOBENEF"));
    c->addWidget(cmbOperacaoBenef, 1, 2);
    grid->addWidget(configuracoes, 1, 0, 1, 2);

    auto* opcoes = new QGroupBox(QStringLiteral("Opções"), grpDados);
    auto* o = new QGridLayout(opcoes);
    const TTipo outras[] = {
        {"ckbServico", "Serviço", "SERVICO"},
        {"ckbAnaliseCredito", "Análise Crédito", "ANALISECREDITO"},
        {"ckbGeraFinanceiro", "Gera Financeiro", "GERAFINANCEIRO"},
        {"ckbCompra", "Compra", "COMPRA"},
        {"ckbVenda", "Venda", "VENDA"},
        {"ckbDemonstracao", "Demonstração", "DEMONSTRACAO"},
        {"ckbTransferencia", "Transferência", "TRANSFERENCIA"},
        {"ckbConhecimento", "Conhecimento de Transp.", "CONHECIMENTOTRANSPORTE"},
        {"ckbAutoFiscalPadrao", "Automação Padrão", "AUTOFISCALPADRAO"},
        {"ckbNotaImportacao", "Nota de Importação", "NOTAIMPORTACAO"},
        {"ckbGeraWorkFlow", "Gera Workflow", "GERAWORKFLOW"},
        {"ckbNFeAjuste", "NF-e de Ajuste", "NFEAJUSTE"},
        {"ckbExportacao", "Nota de Exportação", "EXPORTACAO"},
        {"ckbSatCFe", "SAT CFe", "SATCFE"},
    };
    int n = 0;
    for (const TTipo& t : outras) {
        TLabelDbCheckBox* box = marca(opcoes, t.nome, QString::fromUtf8(t.caption), t.coluna);
        o->addWidget(box, n / 3, n % 3);
        ++n;
        const QByteArray nome(t.nome);
        if (nome == "ckbDemonstracao")
            ckbDemonstracao = box;
        else if (nome == "ckbConhecimento")
            ckbConhecimento = box;
        else if (nome == "ckbGeraWorkFlow")
            ckbGeraWorkFlow = box;
        else if (nome == "ckbAutoFiscalPadrao")
            ckbAutoFiscalPadrao = box;
    }
    // A demonstration remittance goes out like goods sent for processing.
    connect(ckbDemonstracao, &QCheckBox::clicked, this, [this] { TipoClick(ckbBeneficiamento); });
    connect(ckbConhecimento, &QCheckBox::clicked, this, [this] { TipoClick(ckbConhecimento); });
    connect(ckbGeraWorkFlow, &QCheckBox::clicked, this, [this] { TipoClick(ckbGeraWorkFlow); });
    connect(ckbAutoFiscalPadrao, &QCheckBox::clicked, this, [this] { MostraAutomacaoPadrao(); });
    grid->addWidget(opcoes, 1, 2, 1, 2);

    grid->addWidget(busca("lcProcesso", QStringLiteral("Inicia o Processo"), "FK_PROCESSO", "WFPROCESSO",
                          "PK_PROCESSO", "DESCRICAO"),
                    2, 0, 1, 2);
    grid->addWidget(busca("lcEmpresa", QStringLiteral("Empresa"), "FK_EMPRESA", "VIEWALLEMPRESAS", "PK_EMPRESAS", "NOME"),
                    2, 2, 1, 2);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

void TManOperNota::CriaDetalhes()
{
    pgcDetalhes = new QTabWidget(KxPagDados);
    pgcDetalhes->setObjectName(QStringLiteral("pgcDetalhes"));

    tsConjugadas = new QWidget(pgcDetalhes);
    tsConjugadas->setObjectName(QStringLiteral("tsConjugadas"));
    pgcDetalhes->addTab(tsConjugadas, QStringLiteral("Conjugadas"));
    auto* c = new QVBoxLayout(tsConjugadas);
    tnContraPartida = new TToolNavigator(tsConjugadas);
    tnContraPartida->setObjectName(QStringLiteral("tnContraPartida"));
    tnContraPartida->SetKxDataSet(qFatOperNotaAdj);
    tnContraPartida->SetDataSetDBMestre(qFatOperNota);
    tnContraPartida->OnBeforeManagerRec = [this](int operation, bool& trap) {
        tnContraPartidaBeforeManagerRec(operation, trap);
    };
    tnContraPartida->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnContraPartidaAfterManagerRec(operation, erroTrans);
    };
    c->addWidget(tnContraPartida);
    grdConjugadas = new TKxDbGrid(tsConjugadas);
    grdConjugadas->setObjectName(QStringLiteral("grdConjugadas"));
    grdConjugadas->SetDataSource(DmFatFis()->dsFatOperNotaAdj);
    grdConjugadas->Columns() = {TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_OPERNOTAADJ"),
                                                                QStringLiteral("Conjugada"), 300)};
    grdConjugadas->ColumnsChanged();
    m_descricoesConjugadas = new TDescricoesGrade(
        grdConjugadas, {{QStringLiteral("Conjugada"), QStringLiteral("SELECT PK_OPERNOTA, DESCRICAO FROM FATOPERNOTA")}});
    grdConjugadas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c->addWidget(grdConjugadas, 1);
    grpConjugada = new QGroupBox(tsConjugadas);
    grpConjugada->setObjectName(QStringLiteral("grpConjugada"));
    auto* g = new QHBoxLayout(grpConjugada);
    cmbConjugada = new TLabelDBLookupCmb(grpConjugada);
    cmbConjugada->setObjectName(QStringLiteral("cmbConjugada"));
    cmbConjugada->SetCaption(QStringLiteral("Conjugada"));
    cmbConjugada->KeyField = QStringLiteral("PK_OPERNOTA");
    cmbConjugada->ListField = QStringLiteral("DESCRICAO");
    cmbConjugada->SetListSource(DmFatFis()->dsSelFatOperNota);
    cmbConjugada->SetDataSource(DmFatFis()->dsFatOperNotaAdj);
    cmbConjugada->SetDataField(QStringLiteral("FK_OPERNOTAADJ"));
    cmbConjugada->OnExit = [this](QWidget*) {
        if (manopernota::Editando(qFatOperNotaAdj) && tnContraPartida->UltimaOperacao() != kxNavCancelar
            && qFatOperNotaAdj->FieldByName(QStringLiteral("FK_OPERNOTAADJ"))->IsNull()) {
            MensagemCampoEmBranco(QStringLiteral("Conjugada"));
            throw EKxAbort();
        }
    };
    g->addWidget(cmbConjugada);
    c->addWidget(grpConjugada);

    tsAutomacaoPadrao = new QWidget(pgcDetalhes);
    tsAutomacaoPadrao->setObjectName(QStringLiteral("tsAutomacaoPadrao"));
    pgcDetalhes->addTab(tsAutomacaoPadrao, QStringLiteral("Automação Padrão"));
    auto* a = new QVBoxLayout(tsAutomacaoPadrao);
    tnAutoFiscal = new TToolNavigator(tsAutomacaoPadrao);
    tnAutoFiscal->setObjectName(QStringLiteral("tnAutoFiscal"));
    tnAutoFiscal->SetKxDataSet(qAutoFiscalPadrao);
    tnAutoFiscal->SetDataSetDBMestre(qFatOperNota);
    tnAutoFiscal->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar)
            trap = ConfirmaExclusao();
    };
    tnAutoFiscal->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnAutoFiscalAfterManagerRec(operation, erroTrans);
    };
    a->addWidget(tnAutoFiscal);
    grdAutoFiscal = new TKxDbGrid(tsAutomacaoPadrao);
    grdAutoFiscal->setObjectName(QStringLiteral("grdAutoFiscal"));
    grdAutoFiscal->SetDataSource(DmFatFis()->dsAutoFiscalPadrao);
    grdAutoFiscal->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_MACROPJ"), QStringLiteral("Fórmula Fiscal Pessoa Jurídica"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_MACROPF"), QStringLiteral("Fórmula Fiscal Pessoa Física"), 200)};
    grdAutoFiscal->ColumnsChanged();
    const QString formulas = QStringLiteral("SELECT PK_MACRO, DESCRICAO FROM FATMACRO");
    m_descricoesFormulas = new TDescricoesGrade(grdAutoFiscal, {{QStringLiteral("Fórmula Fiscal Pessoa Jurídica"), formulas},
                                                                {QStringLiteral("Fórmula Fiscal Pessoa Física"), formulas}});
    grdAutoFiscal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    a->addWidget(grdAutoFiscal, 1);
    grpAutoFiscal = new QGroupBox(tsAutomacaoPadrao);
    grpAutoFiscal->setObjectName(QStringLiteral("grpAutoFiscal"));
    auto* f = new QHBoxLayout(grpAutoFiscal);
    auto formula = [this, f](const char* name, const QString& caption, const char* field) {
        auto* l = new TKxLocateCode(grpAutoFiscal);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = QStringLiteral("FATMACRO");
        l->SetLocateKeyField(QStringLiteral("PK_MACRO"));
        l->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        l->SetDataSource(DmFatFis()->dsAutoFiscalPadrao);
        l->SetDataField(QString::fromLatin1(field));
        // A formula's code has up to ten characters, letters among them.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(10, QLatin1Char('W'))) + 8);
        f->addWidget(l);
        return l;
    };
    lcMacroPJ = formula("lcMacroPJ", QStringLiteral("Fórmula Fiscal Pessoa Jurídica"), "FK_MACROPJ");
    lcMacroPF = formula("lcMacroPF", QStringLiteral("Fórmula Fiscal Pessoa Física"), "FK_MACROPF");
    a->addWidget(grpAutoFiscal);

    connect(pgcDetalhes, &QTabWidget::currentChanged, this, [this] {
        if (pgcDetalhes->currentWidget() != tsAutomacaoPadrao || !qFatOperNota->Active())
            return;
        KxProtege([&] {
            if (!manopernota::Editando(qAutoFiscalPadrao)) {
                qAutoFiscalPadrao->Close();
                qAutoFiscalPadrao->SetParamByName(QStringLiteral("PK_OPERNOTA"),
                                                  qFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->Value());
                qAutoFiscalPadrao->Open();
            }
        });
    });
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pgcDetalhes, 1);
}

void TManOperNota::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatOperNota);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    grpConjugada->setEnabled(false);
    grpAutoFiscal->setEnabled(false);
}

void TManOperNota::FormShow()
{
    TFormPadraoSql::FormShow();
    ckbGeraWorkFlow->setVisible(GetConfigGeral()->IsSet(QStringLiteral("UtiliarWorkFlow")));
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManOperNota::FormDestroy()
{
    Fecha();
    TFormPadraoSql::FormDestroy();
}

void TManOperNota::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    Fecha();
    TFormPadraoSql::closeEvent(event);
}

QString TManOperNota::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManOperNota::Fecha()
{
    qAutoFiscalPadrao->Close();
    qFatOperNotaAdj->Close();
    qSelFatOperNota->Close();
    // The module's list goes back to every operation for the other screens.
    if (!m_sqlListaOperacoes.isEmpty())
        qSelFatOperNota->SetCommandText(m_sqlListaOperacoes);
    qFatOperNota->Close();
}

void TManOperNota::AbreConjugadas()
{
    qFatOperNotaAdj->Close();
    qFatOperNotaAdj->SetParamByName(QStringLiteral("PK_OPERNOTA"),
                                    qFatOperNota->IsEmpty() ? QVariant(-1)
                                                            : qFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->Value());
    qFatOperNotaAdj->Open();
}

void TManOperNota::AbreOperacao()
{
    Fecha();
    m_descricoesConjugadas->Recarrega();
    m_descricoesFormulas->Recarrega();
    bool ok = false;
    const qint64 chave = ChaveEscolhida().toLongLong(&ok);
    qFatOperNota->SetParamByName(QStringLiteral("PK_OPERNOTA"), ok ? chave : -1);
    qFatOperNota->Open();
    AbreConjugadas();
    AbreListaOperacoes();
    qAutoFiscalPadrao->SetParamByName(QStringLiteral("PK_OPERNOTA"), ok ? chave : -1);
    qAutoFiscalPadrao->Open();
    MostraAutomacaoPadrao();
}

void TManOperNota::AbreListaOperacoes()
{
    if (m_sqlListaOperacoes.isEmpty()) {
        // The module's own statement, without a direction another screen may have added.
        m_sqlListaOperacoes = qSelFatOperNota->CommandText();
        const int filtro = m_sqlListaOperacoes.indexOf(QStringLiteral(" Where Sentido = :SENTIDO"), 0, Qt::CaseInsensitive);
        if (filtro >= 0)
            m_sqlListaOperacoes.truncate(filtro);
    }
    // The direction is bound, never pasted into the statement.
    qSelFatOperNota->Close();
    qSelFatOperNota->SetCommandText(m_sqlListaOperacoes + QStringLiteral(" Where Sentido = :SENTIDO"));
    qSelFatOperNota->SetParamByName(QStringLiteral("SENTIDO"), qFatOperNota->Active() && !qFatOperNota->IsEmpty()
                                                                    ? manopernota::Texto(qFatOperNota, "SENTIDO")
                                                                    : QString());
    qSelFatOperNota->Open();
    cmbConjugada->ReloadList();
}

void TManOperNota::MostraAutomacaoPadrao()
{
    const bool existe = qFatOperNota->Active() && !qFatOperNota->IsEmpty() && qFatOperNota->State() != dsInsert;
    const bool padrao = existe && ckbAutoFiscalPadrao->isChecked();
    pgcDetalhes->setTabVisible(pgcDetalhes->indexOf(tsAutomacaoPadrao), padrao);
}

void TManOperNota::TipoClick(TLabelDbCheckBox* clicado)
{
    const bool marcado = clicado->isChecked();
    if (ckbTipos.contains(clicado)) {
        // At most one kind: the clicked box stays free, the others follow it.
        for (TLabelDbCheckBox* box : ckbTipos)
            box->setEnabled(box == clicado ? true : !marcado);
    } else {
        for (TLabelDbCheckBox* box : ckbTipos)
            box->setEnabled(!marcado);
    }
    cmbOperacaoBenef->setEnabled(ckbBeneficiamento->isChecked());
    if (cmbOperacaoBenef->currentText().trimmed().isEmpty() && manopernota::Editando(qFatOperNota))
        qFatOperNota->FieldByName(QStringLiteral("OPERACAOBENEF"))->SetAsString(QStringLiteral("1"));
}

void TManOperNota::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreOperacao();
        grpDados->setEnabled(false);
        grpConjugada->setEnabled(false);
    } else {
        Fecha();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    }
}

bool TManOperNota::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TManOperNota::ValidaOperacao()
{
    using namespace manopernota;
    const QString codigo = Texto(qFatOperNota, "PK_OPERNOTA");
    if (codigo.isEmpty() || codigo == QLatin1String("0")) {
        MensagemCampoEmBranco(QStringLiteral("Código"));
        edtCodigo->setFocus();
        return false;
    }
    // A code typed over the generated one may already be taken: said plainly, not as a write error.
    if (qFatOperNota->State() == dsInsert && CodigoJaExiste(qFatOperNota)) {
        Mensagem(kCodigoExiste, 0);
        edtCodigo->setFocus();
        return false;
    }
    if (Texto(qFatOperNota, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descricao"));
        edtDescricao->setFocus();
        return false;
    }
    if (Texto(qFatOperNota, "SENTIDO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Sentido da Operação"));
        cmbSentido->setFocus();
        return false;
    }
    return true;
}

void TManOperNota::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Você deseja excluir esse Registro?")) == IDYES;
        break;
    case kxNavGravar:
        trap = ValidaOperacao();
        if (trap) {
            TKxField* descricao = qFatOperNota->FieldByName(QStringLiteral("DESCRICAO"));
            if (descricao->AsString() != descricao->AsString().trimmed().toUpper())
                descricao->SetAsString(descricao->AsString().trimmed().toUpper());
        }
        break;
    default:
        break;
    }
}

void TManOperNota::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manopernota;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        grpConjugada->setEnabled(false);
        edtCodigo->setEnabled(operation == kxNavNovo);
        cmbSentido->setEnabled(operation == kxNavNovo);
        if (operation == kxNavNovo)
            edtCodigo->setFocus();
        else
            edtDescricao->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qFatOperNota);
            if (connection->InTransaction())
                connection->Commit();
            if (operation == kxNavGravar)
                AbreConjugadas();
        }
        if (!Editando(qFatOperNota)) {
            cmbSentido->setEnabled(true);
            grpDados->setEnabled(false);
            grpConjugada->setEnabled(false);
            MostraAutomacaoPadrao();
        }
        break;
    case kxNavCancelar:
        cmbSentido->setEnabled(true);
        grpDados->setEnabled(false);
        grpConjugada->setEnabled(false);
        MostraAutomacaoPadrao();
        break;
    default:
        break;
    }
}

void TManOperNota::tnContraPartidaBeforeManagerRec(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        AbreListaOperacoes();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (qFatOperNotaAdj->FieldByName(QStringLiteral("FK_OPERNOTAADJ"))->IsNull()) {
            MensagemCampoEmBranco(QStringLiteral("Conjugada"));
            cmbConjugada->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManOperNota::tnContraPartidaAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpConjugada->setEnabled(true);
        cmbConjugada->setFocus();
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        grpConjugada->setEnabled(manopernota::Editando(qFatOperNotaAdj));
        break;
    case kxNavCancelar:
        grpConjugada->setEnabled(false);
        break;
    default:
        break;
    }
}

void TManOperNota::tnAutoFiscalAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        qAutoFiscalPadrao->FieldByName(QStringLiteral("FK_OPERNOTA"))
            ->SetValue(qFatOperNota->FieldByName(QStringLiteral("PK_OPERNOTA"))->Value());
        grpAutoFiscal->setEnabled(true);
        lcMacroPJ->setFocus();
        break;
    case kxNavEditar:
        grpAutoFiscal->setEnabled(true);
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        grpAutoFiscal->setEnabled(manopernota::Editando(qAutoFiscalPadrao));
        break;
    case kxNavCancelar:
        grpAutoFiscal->setEnabled(false);
        break;
    default:
        break;
    }
}
