#include "manmacro.h"

#include "config.h"
#include "cooperador.h"
#include "descricoesgrade.h"
#include "dmfatfis.h"
#include "dmprod.h"
#include "empresa.h"
#include "frmmacrooperfisicaempresa.h"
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
#include "runtimesession.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace manmacro {

const QString kSentidoIndefinido = QStringLiteral("Sentido da Operação não definido !!!");

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

bool Marcado(TKxDataSet* dataSet, const char* campo)
{
    return dataSet->Active() && !dataSet->IsEmpty() && Texto(dataSet, campo) == QLatin1String("1");
}

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

TEmpresa* EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa : nullptr;
}

int ChaveEmpresa()
{
    TEmpresa* empresa = EmpresaDaSessao();
    return empresa ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
}

}  // namespace manmacro

TManMacro::TManMacro(QWidget* parent)
    : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManMacro"));
    SetCaption(QStringLiteral("Manutenção de Fórmulas Fiscais"));
    qMacro = DmFatFis()->qMacro;
    qSelFatMacro = DmFatFis()->qSelFatMacro;
    qSelFatMacroDev = DmFatFis()->qSelFatMacroDev;
    qClassifGrupoProd = DmProd()->qClassifGrupoProd;

    lkfMacro = new TLookUpForm(KxPagPesquisa);
    lkfMacro->setObjectName(QStringLiteral("lkfMacro"));
    lkfMacro->SetSQL({QStringLiteral("SELECT PK_MACRO AS CODIGO, DESCRICAO,"),
                      QStringLiteral("  CASE WHEN MACROATIVA = '1' THEN 'Sim' ELSE 'Não' END AS ATIVA,"),
                      QStringLiteral("  CASE TOTALIZADOR WHEN '0' THEN 'Não Totaliza' WHEN '1' THEN 'Produto e Nota' "
                                     "WHEN '2' THEN 'Apenas Prod.' END AS TOTALIZADOR,"),
                      QStringLiteral("  CASE WHEN ENTRADA = '1' THEN 'Sim' ELSE 'Não' END AS ENTRADA,"),
                      QStringLiteral("  CASE WHEN SAIDA = '1' THEN 'Sim' ELSE 'Não' END AS SAIDA"),
                      QStringLiteral("FROM FATMACRO")});
    lkfMacro->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,ATIVA,TOTALIZADOR,ENTRADA,SAIDA");
    lkfMacro->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",ATIVA\"Ativa\","
                                              "TOTALIZADOR\"Totalizadora\",ENTRADA\"Entrada\",SAIDA\"Saída\"");
    lkfMacro->ReturnFromField = QStringLiteral("CODIGO");
    lkfMacro->AgregateForm = true;
    lkfMacro->AutoExec = true;
    lkfMacro->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(lkfMacro);

    TKxDataSource* ds = DmFatFis()->dsMacro;
    PanelMacro = new QGroupBox(KxPagDados);
    PanelMacro->setObjectName(QStringLiteral("PanelMacro"));
    auto* header = new QHBoxLayout(PanelMacro);
    header->setContentsMargins(12, 20, 12, 8);
    edtCodigo = new TLabelDBEdit(PanelMacro);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->SetCaption(QStringLiteral("Código"));
    edtCodigo->SetDataSource(ds);
    edtCodigo->SetDataField(QStringLiteral("PK_MACRO"));
    // Typed with its dots, kept as ten digits.
    edtCodigo->SetMascara(QStringLiteral("99.99.99.9999;0;_"));
    edtCodigo->OnExit = [this](QWidget*) {
        if (qMacro->Active() && qMacro->State() == dsInsert && ToolNavigator1->UltimaOperacao() != kxNavCancelar) {
            const QString codigo = manmacro::Texto(qMacro, "PK_MACRO");
            if (!codigo.isEmpty()
                && RecordExistsByValues(manmacro::Conexao(qMacro), QStringLiteral("FATMACRO"),
                                        {QStringLiteral("PK_MACRO")}, {codigo})) {
                Mensagem(QStringLiteral("Código já cadastrado !!!"), 0);
                throw EKxAbort();
            }
        }
    };
    edtDescricao = new TLabelDBEdit(PanelMacro);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetCaption(QStringLiteral("Descrição"));
    edtDescricao->SetDataSource(ds);
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    header->addWidget(edtCodigo, 1);
    header->addWidget(edtDescricao, 4);

    PageDados = new QTabWidget(KxPagDados);
    PageDados->setObjectName(QStringLiteral("PageDados"));
    CriaGerais();
    CriaCst();
    CriaContraPartidas();
    CriaNaturezas();
    CriaClassificacao();
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelMacro);
        layout->addWidget(PageDados, 1);
    }
}

TManMacro::~TManMacro() = default;

namespace manmacro {

TLabelDbCheckBox* Marca(QWidget* parent, QLayout* layout, TKxDataSource* ds, const char* nome, const QString& caption,
                        const char* coluna)
{
    auto* c = new TLabelDbCheckBox(parent);
    c->setObjectName(QString::fromLatin1(nome));
    c->setText(caption);
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    c->SetDataSource(ds);
    c->SetDataField(QString::fromLatin1(coluna));
    layout->addWidget(c);
    return c;
}

TLabelDBEdit* Campo(QWidget* parent, QLayout* layout, TKxDataSource* ds, const char* nome, const QString& caption,
                    const char* coluna)
{
    auto* e = new TLabelDBEdit(parent);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetCaption(caption);
    e->SetDataSource(ds);
    e->SetDataField(QString::fromLatin1(coluna));
    layout->addWidget(e);
    return e;
}

TKxLocateCode* Busca(QWidget* parent, QLayout* layout, TKxDataSource* ds, const char* nome, const QString& caption,
                     const char* coluna, const char* tabela, const char* chave, const char* descricao)
{
    auto* l = new TKxLocateCode(parent);
    l->setObjectName(QString::fromLatin1(nome));
    l->SetCaption(caption);
    l->LocateTable = QString::fromLatin1(tabela);
    l->SetLocateKeyField(QString::fromLatin1(chave));
    l->SetLocateSearchFields(QString::fromLatin1(descricao));
    l->SetDataSource(ds);
    l->SetDataField(QString::fromLatin1(coluna));
    layout->addWidget(l);
    return l;
}

// A page of the inner page control with a grid of `colunas` columns filled in order.
struct TGradePagina {
    QWidget* pagina;
    QGridLayout* grade;
    int colunas;
    int proximo = 0;
    QWidget* Adiciona(QWidget* w)
    {
        grade->addWidget(w, proximo / colunas, proximo % colunas);
        ++proximo;
        return w;
    }
    // A look-up with its description: a row of its own, the whole width, so that the
    // longest descriptions of the official tables show whole.
    QWidget* AdicionaLinha(QWidget* w)
    {
        proximo = (proximo + colunas - 1) / colunas * colunas;
        grade->addWidget(w, proximo / colunas, 0, 1, colunas);
        proximo += colunas;
        return w;
    }
};

}  // namespace manmacro

void TManMacro::CriaGerais()
{
    using namespace manmacro;
    TKxDataSource* ds = DmFatFis()->dsMacro;
    tsGerais = new QWidget(PageDados);
    tsGerais->setObjectName(QStringLiteral("tsGerais"));
    PageDados->addTab(tsGerais, QStringLiteral("Dados &Gerais"));
    auto* layout = new QVBoxLayout(tsGerais);

    auto* sentido = new QGroupBox(QStringLiteral("Sentido da Operação"), tsGerais);
    auto* sentidoLayout = new QHBoxLayout(sentido);
    ckbEntrada = Marca(sentido, sentidoLayout, ds, "ckbEntrada", QStringLiteral("Entrada"), "ENTRADA");
    ckbSaida = Marca(sentido, sentidoLayout, ds, "ckbSaida", QStringLiteral("Saída"), "SAIDA");
    connect(ckbEntrada, &QCheckBox::clicked, this, [this] { SentidoClick(ckbEntrada, ckbSaida); });
    connect(ckbSaida, &QCheckBox::clicked, this, [this] { SentidoClick(ckbSaida, ckbEntrada); });
    cmbTotalizador = new TLabelDBComboBox(sentido);
    cmbTotalizador->setObjectName(QStringLiteral("cmbTotalizador"));
    cmbTotalizador->SetCaption(QStringLiteral("Totalizador"));
    cmbTotalizador->SetItems({QStringLiteral("NÃO TOTALIZA"), QStringLiteral("PRODUTO E NOTA"), QStringLiteral("APENAS PROD.")});
    cmbTotalizador->SetItemsKey({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    cmbTotalizador->SetDataSource(ds);
    cmbTotalizador->SetDataField(QStringLiteral("TOTALIZADOR"));
    sentidoLayout->addWidget(cmbTotalizador);
    sentidoLayout->addStretch(1);
    layout->addWidget(sentido);

    auto* marcas = new QWidget(tsGerais);
    TGradePagina grade{marcas, new QGridLayout(marcas), 4};
    struct TMarca {
        const char* nome;
        const char* caption;
        const char* coluna;
    };
    const TMarca lista[] = {
        {"ckbMacroAtiva", "Habilitada", "MACROATIVA"},
        {"ckbDevolucao", "Devolução", "DEVOLUCAO"},
        {"ckbGeraFinanceiro", "Gera Financeiro", "GERAFINANCEIRO"},
        {"ckbTransfFilial", "Transferência", "TRANSFFILIAL"},
        {"ckbCalculaImposto", "Calcula Imposto", "CALCULAIMPOSTO"},
        {"ckbIpiBaseIcms", "IPI Base de ICMS", "IPIBASEICMS"},
        {"ckbServico", "Serviço", "SERVICO"},
        {"ckbIRDeduzNota", "IR deduz Nota", "IRDEDUZNOTA"},
        {"ckbINSSDeduzNota", "INSS Deduz Nota", "INSSDEDUZNOTA"},
        {"ckbIpiServico", "IPI sobre Serviço", "IPISERVICO"},
        {"ckbIcmsServico", "ICMS sobre Serviço", "ICMSSERVICO"},
        {"ckbISSRetido", "ISS Retido", "ISSRETIDO"},
        {"ckbBaseIcmsEmDobro", "Base de ICMS em dobro", "BASEICMSEMDOBRO"},
        {"ckbUsoConsumo", "Uso / Consumo", "USOCONSUMO"},
        {"ckbDeduzIcmsBasePisCofins", "Deduz Vlr ICMS da Base Pis/Cofins", "DEDUZICMSBASEPISCOFINS"},
        {"ckbDescontoBaseICms", "Aplica Desconto base ICMS", "DESCONTOBASEICMS"},
        {"ckbGeraPartilhaIcms", "Gera Partilha", "GERAPARTILHAICMS"},
        {"ckbConv522017", "Conv. 52/2017", "CONV522017"},
        {"ckbConv932015", "Conv. 93/2015", "CONV932015"},
    };
    auto* linha = new QHBoxLayout;  // only a holder for Marca's layout argument
    for (const TMarca& m : lista) {
        TLabelDbCheckBox* c =
            Marca(marcas, linha, ds, m.nome, QString::fromUtf8(m.caption), m.coluna);
        grade.Adiciona(c);
        if (QByteArray(m.nome) == "ckbGeraFinanceiro")
            ckbGeraFinanceiro = c;
    }
    delete linha;
    layout->addWidget(marcas);

    auto* campos = new QWidget(tsGerais);
    TGradePagina gradeCampos{campos, new QGridLayout(campos), 4};
    auto* holder = new QHBoxLayout;
    gradeCampos.AdicionaLinha(Busca(campos, holder, ds, "lcClasseIcms", QStringLiteral("Classificação de ICMS "),
                               "FK_CLASSEICMS", "FATCLASSEICMS", "PK_CLASSEICMS", "DESCRICAO"));
    gradeCampos.AdicionaLinha(Busca(campos, holder, ds, "lcMensPadrao", QStringLiteral("Mensagem Padrão"), "FK_MENSPADRAO",
                               "FATMENSPADRAO", "PK_MENSPADRAO", "DESCRICAO"));
    TKxLocateCode* operFisica = Busca(campos, holder, ds, "lcOperFisica", QStringLiteral("Operação Física Padrão"),
                                      "FK_OPERFISICA", "FATOPERFISICA", "PK_OPERFISICA", "DESCRICAO");
    operFisica->SetLocateWhere(QStringLiteral("ATIVO = '1'"));
    gradeCampos.AdicionaLinha(operFisica);
    struct TCampo {
        const char* nome;
        const char* caption;
        const char* coluna;
    };
    const TCampo valores[] = {
        {"edtReducaoINSS", "Redução Base INSS", "REDUCAOINSS"},
        {"edtAliqINSS", "Aliquota INSS", "ALIQINSS"},
        {"edtContSocial", "Alíq. CSLL", "CONTSOCIAL"},
        {"edtPis", "Alíq. Ret. PIS", "PIS"},
        {"edtCofins", "Alíq. Ret. COFINS", "COFINS"},
        {"edtAliqISS", "Aliquota ISS", "ALIQISS"},
        {"edtAliqIRRF", "Aliquota IRRF", "ALIQIRRF"},
        {"edtPercCredSN", "% Cred. Simp. Nac.", "PERCCREDSN"},
        {"edtPisDestac", "Alíq. Destaq. PIS", "PISDESTAC"},
        {"edtCofinsDestac", "Alíq. Destaq. COFINS", "COFINSDESTAC"},
        {"edtCodBenefFiscal", "Cod. Ben. Fisc.:", "CODBENEFFISCAL"},
    };
    for (const TCampo& c : valores)
        gradeCampos.Adiciona(Campo(campos, holder, ds, c.nome, QString::fromUtf8(c.caption), c.coluna));
    auto* local = new TLabelDBComboBox(campos);
    local->setObjectName(QStringLiteral("cmbLocalPrestacao"));
    local->SetCaption(QStringLiteral("Local de Prestação "));
    local->SetItems({QStringLiteral("1 - No Municipio"), QStringLiteral("2 - Fora do Municipio"), QStringLiteral("3 - Ambos")});
    local->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    local->SetDataSource(ds);
    local->SetDataField(QStringLiteral("LOCALPRESTACAO"));
    gradeCampos.Adiciona(local);
    auto* fcp = new TLabelDBComboBox(campos);
    fcp->setObjectName(QStringLiteral("cmbTipoCalcFcp"));
    fcp->SetCaption(QStringLiteral("Tipo Calc. FCP"));
    fcp->SetItems({QStringLiteral("FCP e FCP ST"), QStringLiteral("FCP ST menos FCP"), QStringLiteral("Apenas FCP ST")});
    fcp->SetItemsKey({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    fcp->SetDataSource(ds);
    fcp->SetDataField(QStringLiteral("TIPOCALCFCP"));
    gradeCampos.Adiciona(fcp);
    delete holder;
    layout->addWidget(campos);

    btnOperFisica = new QPushButton(QStringLiteral("Definir Operação Física Por Empresa"), tsGerais);
    btnOperFisica->setObjectName(QStringLiteral("btnOperFisica"));
    connect(btnOperFisica, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            if (qMacro->Active() && !qMacro->IsEmpty())
                TfrmMacroOperFisicaEmpresa::Executa(manmacro::Texto(qMacro, "PK_MACRO"));
        });
    });
    layout->addWidget(btnOperFisica, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void TManMacro::CriaCst()
{
    using namespace manmacro;
    TKxDataSource* ds = DmFatFis()->dsMacro;
    tsCst = new QWidget(PageDados);
    tsCst->setObjectName(QStringLiteral("tsCst"));
    PageDados->addTab(tsCst, QStringLiteral("CST's"));
    auto* layout = new QVBoxLayout(tsCst);
    auto* grupo = new QGroupBox(QStringLiteral("Códigos das Situações Tributarias"), tsCst);
    auto* g = new QVBoxLayout(grupo);
    Busca(grupo, g, ds, "lcSitTributaria", QStringLiteral("Código Situação Tributação  ICMS"), "FK_SITTRIBUTARIA",
          "FATSITTRIBUTARIA", "PK_SITTRIBUTARIA", "DESCRICAO");
    Busca(grupo, g, ds, "lcSitTribIpi", QStringLiteral("Código Situação Trib. IPI"), "FK_SITTRIBIPI", "SITTRIBIPI",
          "PK_SITTRIBIPI", "DESCRICAO");
    Busca(grupo, g, ds, "lcSitTribCofins", QStringLiteral("Código Situação Trib. COFINS"), "FK_SITTRIBCOFINS",
          "SITTRIBCOFINS", "PK_SITTRIBCOFINS", "DESCRICAO");
    Busca(grupo, g, ds, "lcSitTribPis", QStringLiteral("Código Situação Trib. PIS"), "FK_SITTRIBPIS", "SITTRIBPIS",
          "PK_SITTRIBPIS", "DESCRICAO");
    Busca(grupo, g, ds, "lcCsosn", QStringLiteral("Cód. de Situação da Operação no Simples Nacional - CSOSN"),
          "FK_CSOSN", "CSOSN", "PK_CSOSN", "DESCRICAO");
    Busca(grupo, g, ds, "lcEnquadIpi", QStringLiteral("Enquadramento IPI"), "FK_ENQUADIPI", "ENQUADIPI",
          "PK_ENQUADIPI", "DESCRICAO")
        ->LocateListFields = QStringLiteral("GRUPO");
    layout->addWidget(grupo);
    layout->addStretch(1);
}

void TManMacro::CriaContraPartidas()
{
    tsContraPartidas = new QWidget(PageDados);
    tsContraPartidas->setObjectName(QStringLiteral("tsContraPartidas"));
    PageDados->addTab(tsContraPartidas, QStringLiteral("Contra Partidas"));
    auto* layout = new QVBoxLayout(tsContraPartidas);
    struct TContraPartida {
        const char* coluna;
        const char* caption;
        bool transferencia;
    };
    const TContraPartida lista[] = {
        {"FK_MACROSERVICO", "Benefeciamento Cobrança de Serviço", false},
        {"FK_MACROREMESSA", "Devolução / Beneficiamento Remessa Simples", false},
        {"FK_MACRODEVOLUCAO", "Beneficiamento", false},
        {"FK_MACROTRANSF", "Transferência", true},
    };
    for (const TContraPartida& c : lista) {
        auto* linha = new QHBoxLayout;
        auto* combo = new TLabelDBLookupCmb(tsContraPartidas);
        combo->setObjectName(QStringLiteral("cmb") + QString::fromLatin1(c.coluna));
        combo->SetCaption(QString::fromUtf8(c.caption));
        combo->KeyField = QStringLiteral("PK_MACRO");
        combo->ListField = QStringLiteral("DESCRICAO");
        combo->SetListSource(c.transferencia ? DmFatFis()->dsSelFatMacro : DmFatFis()->dsSelFatMacroDev);
        combo->SetDataSource(DmFatFis()->dsMacro);
        combo->SetDataField(QString::fromLatin1(c.coluna));
        const bool transferencia = c.transferencia;
        combo->OnEnter = [this, transferencia](QWidget*) {
            if (transferencia) {
                qSelFatMacro->Close();
                qSelFatMacro->SetParamByName(QStringLiteral("TRANSFFILIAL"), QStringLiteral("1"));
                qSelFatMacro->Open();
            } else {
                AbreContraPartidas();
            }
        };
        auto* limpa = new QToolButton(tsContraPartidas);
        limpa->setObjectName(QStringLiteral("btnLimpa") + QString::fromLatin1(c.coluna));
        limpa->setText(QStringLiteral("X"));
        const QString coluna = QString::fromLatin1(c.coluna);
        // A counterpart taken away is stored as none, not as an empty code.
        connect(limpa, &QToolButton::clicked, this, [this, coluna] {
            if (manmacro::Editando(qMacro))
                qMacro->FieldByName(coluna)->Clear();
        });
        linha->addWidget(combo, 1);
        linha->addWidget(limpa, 0, Qt::AlignBottom);
        if (c.transferencia) {
            auto* grupo = new QGroupBox(QStringLiteral("Tranferencia"), tsContraPartidas);
            grupo->setLayout(linha);
            layout->addWidget(grupo);
        } else {
            layout->addLayout(linha);
        }
        cmbContraPartidas << combo;
        btnLimpaContraPartidas << limpa;
    }
    layout->addStretch(1);
}

void TManMacro::CriaNaturezas()
{
    using namespace manmacro;
    TKxDataSource* ds = DmFatFis()->dsMacro;
    tsNaturezas = new QWidget(PageDados);
    tsNaturezas->setObjectName(QStringLiteral("tsNaturezas"));
    PageDados->addTab(tsNaturezas, QStringLiteral("&Naturezas de Operação"));
    // One group above the other: side by side, the CFOP descriptions were cut.
    auto* layout = new QVBoxLayout(tsNaturezas);
    auto* naturezas = new QGroupBox(QStringLiteral("Naturezas"), tsNaturezas);
    auto* n = new QVBoxLayout(naturezas);
    auto* subst = new QGroupBox(QStringLiteral("Substituição Tributária"), tsNaturezas);
    auto* s = new QVBoxLayout(subst);
    struct TCfop {
        QGroupBox* grupo;
        QVBoxLayout* layout;
        const char* nome;
        const char* caption;
        const char* coluna;
    };
    const TCfop lista[] = {
        {naturezas, n, "lcCfopEst", "No Estado", "FK_CFOPEST"},
        {naturezas, n, "lcCfopFora", "Fora do Estado", "FK_CFOPFORA"},
        {naturezas, n, "lcCfopExt", "Exterior", "FK_CFOPEXT"},
        {subst, s, "lcCfopEstSubst", "No Estado", "FK_CFOPESTSUBST"},
        {subst, s, "lcCfopForaSubst", "Fora do Estado", "FK_CFOPFORASUBST"},
    };
    for (const TCfop& c : lista) {
        TKxLocateCode* cfop =
            Busca(c.grupo, c.layout, ds, c.nome, QString::fromUtf8(c.caption), c.coluna, "FATCFOP", "PK_CFOP", "DESCRICAO");
        const int indice = int(edtCfops.size());
        cfop->OnExit = [this, indice](QWidget*) { CfopExit(indice); };
        edtCfops << cfop;
    }
    Busca(subst, s, ds, "lcSitTributariaSubst", QStringLiteral("Código Situação Tributação "), "FK_SITTRIBUTARIASUBST",
          "FATSITTRIBUTARIA", "PK_SITTRIBUTARIA", "DESCRICAO");
    n->addStretch(1);
    s->addStretch(1);
    layout->addWidget(naturezas);
    layout->addWidget(subst);
    layout->addStretch(1);
}

void TManMacro::CriaClassificacao()
{
    using namespace manmacro;
    TKxDataSource* ds = DmFatFis()->dsMacro;
    tsClassificacao = new QWidget(PageDados);
    tsClassificacao->setObjectName(QStringLiteral("tsClassificacao"));
    PageDados->addTab(tsClassificacao, QStringLiteral("&Classificação"));
    auto* layout = new QVBoxLayout(tsClassificacao);
    auto* fixa = new QGroupBox(QStringLiteral("Fixa Classificações"), tsClassificacao);
    auto* f = new QVBoxLayout(fixa);
    ckbFixaCentroCusto = Marca(fixa, f, ds, "ckbFixaCentroCusto", QStringLiteral("Centro de Custo"), "FIXACENTROCUSTO");
    layout->addWidget(fixa);
    lcApropriacao = Busca(tsClassificacao, layout, ds, "lcApropriacao", QStringLiteral("Apropriação Financeira"),
                          "FK_APROPFINAN", "FINAPROPFINAN", "PK_APROPFINAN", "APELIDO");
    lcCentroCusto = Busca(tsClassificacao, layout, ds, "lcCentroCusto", QStringLiteral("Centro de Custo"),
                          "FK_CENTROCUSTO", "CONCENTROCUSTO", "PK_CENTROCUSTO", "CODIGO");
    connect(ckbFixaCentroCusto, &QCheckBox::toggled, this, [this](bool marcado) { lcCentroCusto->setEnabled(marcado); });
    lcApropriacao->OnEnter = [this](QWidget*) {
        if (!SentidoDefinido())
            throw EKxAbort();
        AplicaFiltros();
    };
    lcCentroCusto->OnEnter = [this](QWidget*) {
        if (!SentidoDefinido())
            throw EKxAbort();
        AplicaFiltros();
        const int empresa = manmacro::ChaveEmpresa();
        TEmpresa* sessao = manmacro::EmpresaDaSessao();
        const int matriz = sessao ? sessao->GetFieldAsInteger(TEmpresa::fk_matriz) : 0;
        lcCentroCusto->SetLocateWhere(QStringLiteral("Fk_Empresas in (") + QString::number(empresa) + QLatin1Char(',') +
                                      QString::number(matriz) + QStringLiteral(")  and Ativo = 1"));
    };
    lcCentroCusto->BeforeSearch = [this](QObject*) {
        // Unless the finance preferences free them, only the cost centres of the
        // formula's appropriation are offered.
        TEmpresa* sessao = manmacro::EmpresaDaSessao();
        std::unique_ptr<TKxDataSet> pref(TKxDataSet::CreateQuery(
            QStringLiteral("Select CentroCustoSemAprop from FinPreferencia Where Pk_Preferencia = :PK")));
        pref->SetParamByName(QStringLiteral("PK"), sessao ? sessao->GetFieldAsInteger(TEmpresa::fk_finPreferencia) : 0);
        pref->Open();
        if (pref->IsEmpty() || pref->Fields(0)->AsString().trimmed() != QLatin1String("1"))
            lcCentroCusto->SetLocateWhere(FiltroRestritoApropriacao());
    };

    auto* abas = new QTabWidget(tsClassificacao);
    auto* pagina = new QWidget(abas);
    abas->addTab(pagina, QStringLiteral("Classi&ficação por Grupo de Produtos"));
    auto* p = new QVBoxLayout(pagina);
    tnClasGrupoProd = new TToolNavigator(pagina);
    tnClasGrupoProd->setObjectName(QStringLiteral("tnClasGrupoProd"));
    tnClasGrupoProd->SetKxDataSet(qClassifGrupoProd);
    tnClasGrupoProd->SetDataSetDBMestre(qMacro);
    tnClasGrupoProd->OnBeforeManagerRec = [this](int operation, bool& trap) {
        tnClasGrupoProdBeforeManagerRec(operation, trap);
    };
    tnClasGrupoProd->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnClasGrupoProdAfterManagerRec(operation, erroTrans);
    };
    p->addWidget(tnClasGrupoProd);
    grdClasGrupoProd = new TKxDbGrid(pagina);
    grdClasGrupoProd->setObjectName(QStringLiteral("grdClasGrupoProd"));
    grdClasGrupoProd->SetDataSource(DmProd()->dsClassifGrupoProd);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdClasGrupoProd->Columns() = {
        coluna(QStringLiteral("FK_GRUPOPROD"), QStringLiteral("Grupo Produto"), 100),
        coluna(QStringLiteral("FK_GRUPOPROD"), QStringLiteral("Descrição Grupo"), 220),
        coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro Custo"), 100),
        coluna(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Descrição Centro Custo"), 220)};
    grdClasGrupoProd->ColumnsChanged();
    m_descricoesGrupos = new TDescricoesGrade(
        grdClasGrupoProd,
        {{QStringLiteral("Descrição Grupo"), QStringLiteral("SELECT PK_GRUPOPROD, DESCRICAO FROM FATGRUPOPROD")},
         {QStringLiteral("Centro Custo"), QStringLiteral("SELECT PK_CENTROCUSTO, CODIGO FROM CONCENTROCUSTO")},
         {QStringLiteral("Descrição Centro Custo"),
          QStringLiteral("SELECT PK_CENTROCUSTO, DESCRICAO FROM CONCENTROCUSTO")}});
    grdClasGrupoProd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->addWidget(grdClasGrupoProd, 1);
    grpClasGrupoProd = new QGroupBox(pagina);
    grpClasGrupoProd->setObjectName(QStringLiteral("grpClasGrupoProd"));
    auto* g = new QHBoxLayout(grpClasGrupoProd);
    lcGrupoProd = Busca(grpClasGrupoProd, g, DmProd()->dsClassifGrupoProd, "lcGrupoProd", QStringLiteral("Grupo Produto"),
                        "FK_GRUPOPROD", "FATGRUPOPROD", "PK_GRUPOPROD", "DESCRICAO");
    lcCentroCustoGrupo = Busca(grpClasGrupoProd, g, DmProd()->dsClassifGrupoProd, "lcCentroCustoGrupo",
                               QStringLiteral("Centro de Custo"), "FK_CENTROCUSTO", "CONCENTROCUSTO", "PK_CENTROCUSTO",
                               "CODIGO");
    lcCentroCustoGrupo->OnEnter = [this](QWidget*) {
        lcCentroCustoGrupo->SetLocateWhere(QStringLiteral("FK_EMPRESAS = ") + QString::number(manmacro::ChaveEmpresa()) +
                                           QStringLiteral(" AND ATIVO = 1"));
    };
    p->addWidget(grpClasGrupoProd);
    layout->addWidget(abas, 1);
}

void TManMacro::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qMacro);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    HabilitaPaineis(false);
    grpClasGrupoProd->setEnabled(false);
    // Whether a formula makes finance titles is confidential where the system says so.
    QString confidenciais;
    try {
        confidenciais = GetConfigGeral()->GetValue(QStringLiteral("CamposConfidenciais")).toString().trimmed();
    } catch (const EKxError&) {
        confidenciais.clear();  // a database without the setting keeps the box open to all
    }
    if (confidenciais == QLatin1String("0"))
        ckbGeraFinanceiro->setVisible(GetCooperador()->IsAdmin());
}

void TManMacro::FormShow()
{
    TFormPadraoSql::FormShow();
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            lkfMacro->Execute();
        });
    }
}

void TManMacro::FormDestroy()
{
    FechaMacro();
    TFormPadraoSql::FormDestroy();
}

void TManMacro::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    FechaMacro();
    TFormPadraoSql::closeEvent(event);
}

QString TManMacro::ChaveEscolhida() const
{
    const QString key = lkfMacro->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("1") : key;
}

bool TManMacro::CfopValido(const QString& codigo, bool entrada, TLugarCfop lugar)
{
    const QString primeiro = codigo.trimmed().left(1);
    if (primeiro.isEmpty() || primeiro == QLatin1String("4") || primeiro == QLatin1String("8"))
        return true;
    static const char* const digitos[2][3] = {{"5", "6", "7"}, {"1", "2", "3"}};
    return primeiro == QLatin1String(digitos[entrada ? 1 : 0][lugar]);
}

void TManMacro::CfopExit(int indice)
{
    if (!manmacro::Editando(qMacro) || indice < 0 || indice >= edtCfops.size())
        return;
    static const TLugarCfop lugares[] = {CfopNoEstado, CfopForaDoEstado, CfopExterior, CfopNoEstado, CfopForaDoEstado};
    const QString codigo = edtCfops.at(indice)->GetField()->AsString();
    if (CfopValido(codigo, ckbEntrada->isChecked(), lugares[indice]))
        return;
    // Told, not refused: the value stays and the save goes on.
    KxShowMessage(QStringLiteral("Natureza de operação inválida !"));
    edtCfops.at(indice)->setFocus();
}

void TManMacro::SentidoClick(TLabelDbCheckBox* clicado, TLabelDbCheckBox* outro)
{
    clicado->setEnabled(true);
    outro->setEnabled(!clicado->isChecked());
}

bool TManMacro::SentidoDefinido()
{
    if (ckbEntrada->isChecked() || ckbSaida->isChecked())
        return true;
    Mensagem(manmacro::kSentidoIndefinido, 0);
    PageDados->setCurrentWidget(tsGerais);
    return false;
}

void TManMacro::AplicaFiltros()
{
    const bool entrada = manmacro::Marcado(qMacro, "ENTRADA") || ckbEntrada->isChecked();
    const bool saida = manmacro::Marcado(qMacro, "SAIDA") || ckbSaida->isChecked();
    // Expense appropriations for incoming formulas, revenue ones for outgoing.
    if (entrada)
        lcApropriacao->SetLocateWhere(QStringLiteral("TIPO = 'D' AND ATIVO = '1'"));
    else if (saida)
        lcApropriacao->SetLocateWhere(QStringLiteral("TIPO = 'C' AND ATIVO = '1'"));
    const QString empresa =
        QStringLiteral("FK_EMPRESAS = ") + QString::number(manmacro::ChaveEmpresa()) + QStringLiteral(" AND ATIVO = 1");
    lcCentroCusto->SetLocateWhere(empresa);
    lcCentroCustoGrupo->SetLocateWhere(empresa);
}

QString TManMacro::FiltroRestritoApropriacao() const
{
    TKxField* apropriacao = qMacro->Active() ? qMacro->FindField(QStringLiteral("FK_APROPFINAN")) : nullptr;
    const qint64 chave = apropriacao && !apropriacao->IsNull() ? apropriacao->AsLargeInt() : 0;
    QString filtro = lcCentroCustoGrupo->LocateWhere();
    if (!filtro.isEmpty())
        filtro += QStringLiteral(" AND ");
    return filtro + QStringLiteral("PK_CENTROCUSTO IN (SELECT CC.PK_CENTROCUSTO FROM FINAPROPFINANCCUSTO APROP "
                                   "INNER JOIN CONCENTROCUSTO CC ON APROP.FK_CENTROCUSTO = CC.PK_CENTROCUSTO "
                                   "WHERE CC.FK_EMPRESAS = ") +
           QString::number(manmacro::ChaveEmpresa()) + QStringLiteral(" AND APROP.FK_APROPFINAN = ") +
           QString::number(chave) + QLatin1Char(')');
}

void TManMacro::AbreGruposProd(const QString& chave)
{
    qClassifGrupoProd->Close();
    qClassifGrupoProd->SetParamByName(QStringLiteral("FK_MACRO"), chave);
    qClassifGrupoProd->Open();
}

void TManMacro::AbreContraPartidas()
{
    // The return formulas of the opposite direction.
    const bool entrada = ckbEntrada->isChecked() || manmacro::Marcado(qMacro, "ENTRADA");
    qSelFatMacroDev->Close();
    qSelFatMacroDev->SetParamByName(QStringLiteral("ENTRADA"), entrada ? QStringLiteral("0") : QStringLiteral("1"));
    qSelFatMacroDev->SetParamByName(QStringLiteral("SAIDA"), entrada ? QStringLiteral("1") : QStringLiteral("0"));
    qSelFatMacroDev->Open();
    for (int i = 0; i < 3; ++i)
        cmbContraPartidas.at(i)->ReloadList();
}

void TManMacro::AbreMacro()
{
    FechaMacro();
    const QString chave = ChaveEscolhida();
    qMacro->DisableControls();
    try {
        qMacro->SetParamByName(QStringLiteral("PK_MACRO"), chave);
        qMacro->Open();
        qSelFatMacro->SetParamByName(QStringLiteral("TRANSFFILIAL"), QStringLiteral("1"));
        qSelFatMacro->Open();
        m_descricoesGrupos->Recarrega();
        AbreGruposProd(qMacro->IsEmpty() ? QStringLiteral("0") : manmacro::Texto(qMacro, "PK_MACRO"));
        AbreContraPartidas();
    } catch (...) {
        qMacro->EnableControls();
        throw;
    }
    qMacro->EnableControls();
    cmbContraPartidas.at(3)->ReloadList();
    AplicaFiltros();
    PageDados->setCurrentWidget(tsGerais);
}

void TManMacro::FechaMacro()
{
    qClassifGrupoProd->Close();
    qSelFatMacroDev->Close();
    qSelFatMacro->Close();
    qMacro->Close();
}

void TManMacro::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagDados) {
        AbreMacro();
        HabilitaPaineis(false);
    } else {
        FechaMacro();
        if (lkfMacro->Form())
            lkfMacro->RefreshSearch();
    }
}

bool TManMacro::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManMacro::HabilitaPaineis(bool habilita)
{
    PanelMacro->setEnabled(habilita);
    tsGerais->setEnabled(habilita);
    tsCst->setEnabled(habilita);
    tsContraPartidas->setEnabled(habilita);
    tsNaturezas->setEnabled(habilita);
    lcApropriacao->setEnabled(habilita);
    ckbFixaCentroCusto->setEnabled(habilita);
    lcCentroCusto->setEnabled(habilita && ckbFixaCentroCusto->isChecked());
    ckbEntrada->setEnabled(habilita && !ckbSaida->isChecked());
    ckbSaida->setEnabled(habilita && !ckbEntrada->isChecked());
}

bool TManMacro::ValidaDados()
{
    using namespace manmacro;
    const QString codigo = Texto(qMacro, "PK_MACRO");
    if (codigo.isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Código Macro"));
        edtCodigo->setFocus();
        return false;
    }
    if (qMacro->State() == dsInsert
        && RecordExistsByValues(Conexao(qMacro), QStringLiteral("FATMACRO"), {QStringLiteral("PK_MACRO")}, {codigo})) {
        Mensagem(QStringLiteral("Código já cadastrado !!!"), 0);
        edtCodigo->setFocus();
        return false;
    }
    if (Texto(qMacro, "DESCRICAO").isEmpty()) {
        MensagemCampoEmBranco(QStringLiteral("Descrição"));
        edtDescricao->setFocus();
        return false;
    }
    // A totalising formula only adds up: it needs no CFOP nor appropriation.
    if (Texto(qMacro, "TOTALIZADOR") == QLatin1String("1"))
        return true;
    struct TObrigatorio {
        const char* coluna;
        QString caption;
        QWidget* pagina;
        QWidget* controle;
    };
    const TObrigatorio obrigatorios[] = {
        {"FK_CFOPEST", QStringLiteral("Natureza de Operação no Estado"), tsNaturezas, edtCfops.at(0)},
        {"FK_CFOPFORA", QStringLiteral("Natureza de Operação Fora do Estado"), tsNaturezas, edtCfops.at(1)},
        {"FK_APROPFINAN", QStringLiteral("Apropriação Financeira"), tsClassificacao, lcApropriacao},
    };
    for (const TObrigatorio& o : obrigatorios) {
        if (!Texto(qMacro, o.coluna).isEmpty())
            continue;
        PageDados->setCurrentWidget(o.pagina);
        MensagemCampoEmBranco(o.caption);
        o.controle->setFocus();
        return false;
    }
    return true;
}

void TManMacro::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace manmacro;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = Pergunta(QStringLiteral("Confirma Exclusão?")) == IDYES;
        break;
    case kxNavGravar: {
        const bool totaliza = Texto(qMacro, "TOTALIZADOR") == QLatin1String("1");
        if (!totaliza && !ckbEntrada->isChecked() && !ckbSaida->isChecked()) {
            Mensagem(QStringLiteral("Sentido da operação nao definido !!!"), 0);
            PageDados->setCurrentWidget(tsGerais);
            trap = false;
            break;
        }
        trap = ValidaDados();
        if (!trap)
            break;
        TKxField* descricao = qMacro->FieldByName(QStringLiteral("DESCRICAO"));
        if (descricao->AsString() != descricao->AsString().trimmed().toUpper())
            descricao->SetAsString(descricao->AsString().trimmed().toUpper());
        // A fixed cost centre is kept only while the formula fixes one.
        if (Texto(qMacro, "FIXACENTROCUSTO") != QLatin1String("1"))
            qMacro->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->Clear();
        break;
    }
    default:
        break;
    }
}

void TManMacro::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace manmacro;
    // The base form's data log is left out on purpose: formula changes are not logged.
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaPaineis(true);
        grpClasGrupoProd->setEnabled(false);
        PageDados->setCurrentWidget(tsGerais);
        edtCodigo->setEnabled(operation == kxNavNovo);
        if (operation == kxNavNovo) {
            AbreGruposProd(QStringLiteral("0"));
            edtCodigo->setFocus();
        } else {
            edtDescricao->setFocus();
        }
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
        } else {
            TKxConnection* connection = Conexao(qMacro);
            if (connection->InTransaction())
                connection->Commit();
        }
        if (!Editando(qMacro))
            HabilitaPaineis(false);
        break;
    case kxNavCancelar:
        AbreGruposProd(qMacro->IsEmpty() ? QStringLiteral("0") : Texto(qMacro, "PK_MACRO"));
        HabilitaPaineis(false);
        break;
    default:
        break;
    }
}

void TManMacro::tnClasGrupoProdBeforeManagerRec(int operation, bool& trap)
{
    using namespace manmacro;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        if (Texto(qMacro, "PK_MACRO").isEmpty()) {
            Mensagem(QStringLiteral("Macro não selecionada !!!"), 0);
            trap = false;
        }
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        // The row belongs to the formula being edited, whatever the master link left in it.
        TKxField* macro = qClassifGrupoProd->FieldByName(QStringLiteral("FK_MACRO"));
        const QString codigo = Texto(qMacro, "PK_MACRO");
        if (macro->AsString().trimmed() != codigo)
            macro->SetAsString(codigo);
        if (qClassifGrupoProd->FieldByName(QStringLiteral("FK_GRUPOPROD"))->IsNull()) {
            MensagemCampoEmBranco(QStringLiteral("Grupo Produto"));
            lcGrupoProd->setFocus();
            trap = false;
        } else if (qClassifGrupoProd->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->IsNull()) {
            MensagemCampoEmBranco(QStringLiteral("Centro de Custo"));
            lcCentroCustoGrupo->setFocus();
            trap = false;
        }
        break;
    }
    default:
        break;
    }
}

void TManMacro::tnClasGrupoProdAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar: {
        grpClasGrupoProd->setEnabled(true);
        const bool fixa = ckbFixaCentroCusto->isChecked();
        if (fixa)
            qClassifGrupoProd->FieldByName(QStringLiteral("FK_CENTROCUSTO"))
                ->SetValue(qMacro->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->Value());
        lcCentroCustoGrupo->setEnabled(!fixa);
        lcGrupoProd->setFocus();
        break;
    }
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        grpClasGrupoProd->setEnabled(manmacro::Editando(qClassifGrupoProd));
        break;
    case kxNavCancelar:
        grpClasGrupoProd->setEnabled(false);
        break;
    default:
        break;
    }
}
