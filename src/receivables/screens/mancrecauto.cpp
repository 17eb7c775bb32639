#include "mancrecauto.h"

#include "manconsdesprecfixas.h"

#include "dmfincrec.h"
#include "fincrecauto.h"
#include "findatamodule.h"
#include "finpreferencia.h"
#include "manapropfinanrateio.h"
#include "titulotelas.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxedit.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxinputboxtext.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancrecauto {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

QString Moeda(const TKxDecimal& valor)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor.ToDouble(), 'f', 2);
}

const TKxDecimal kCem(100, 0);

}  // namespace mancrecauto

TmanCRecAuto::TmanCRecAuto(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using mancrecauto::U;
    setObjectName(QStringLiteral("manCRecAuto"));
    SetCaption(QStringLiteral("Cadastro de Receitas Fixas"));
    resize(900, 620);
    qCRecAuto = DmFinCRec()->qCRecAuto;
    DS = new TKxDataSource(this);
    DS->SetDataSet(qCRecAuto);

    LookUpForm1 = titulotelas::Pesquisa(KxPagPesquisa, "LookUpForm1");

    auto edit = [this](QWidget* pai, const char* nome, const QString& caption, const char* campo) {
        return titulotelas::Edit(DS, pai, nome, caption, campo);
    };
    auto combo = [this](QWidget* pai, const char* nome, const QString& caption, const char* campo,
                        const QStringList& itens, const QStringList& chaves) {
        auto* c = new TLabelDBComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(caption);
        c->addItems(itens);
        c->SetItemsKey(chaves);
        c->SetDataSource(DS);
        c->SetDataField(QString::fromLatin1(campo));
        return c;
    };
    // The lookups show the first of their search fields.
    auto localiza = [](QWidget* pai, const char* nome, const QString& caption, const char* tabela, const char* chave,
                       const char* busca, TKxDataSource* fonte, const char* campo) {
        TKxLocateCode* l = titulotelas::Localiza(nullptr, pai, nome, caption, tabela, chave, busca, campo);
        l->SetLocateDisplayField(QString::fromLatin1(busca).section(QLatin1Char(';'), 0, 0));
        if (fonte) {
            l->SetDataSource(fonte);
            l->SetDataField(QString::fromLatin1(campo));
        }
        return l;
    };

    PanelSuperior = new QGroupBox(QString(), KxPagDados);
    PanelSuperior->setObjectName(QStringLiteral("PanelSuperior"));
    auto* grid = new QGridLayout(PanelSuperior);
    TipoMovto = combo(PanelSuperior, "TipoMovto", QStringLiteral("Tipo Movimento"), "TIPOMOVTO",
                      {QStringLiteral("DESPESA"), QStringLiteral("RECEITA")}, {QStringLiteral("D"), QStringLiteral("R")});
    TipoMovto->setEnabled(false);
    Descricao = edit(PanelSuperior, "Descricao", U("Descrição"), "DESCRICAO");
    DiaVencto = edit(PanelSuperior, "DiaVencto", QStringLiteral("Dia Vencto."), "DIAVENCTO");
    QtdeParcelas = edit(PanelSuperior, "QtdeParcelas", QStringLiteral("Total Parcelas"), "QTDEPARCELAS");
    ValorParcela = edit(PanelSuperior, "ValorParcela", QStringLiteral("Valor"), "VALORPARCELA");
    NumDocto = edit(PanelSuperior, "NumDocto", QStringLiteral("Documento"), "NUMDOCTO");
    TipoReceita = new QComboBox(PanelSuperior);
    TipoReceita->setObjectName(QStringLiteral("TipoReceita"));
    TipoReceita->addItems({QStringLiteral("CLIENTE"), QStringLiteral("RECEITA")});
    FK_CliFor = localiza(PanelSuperior, "FK_CliFor", QStringLiteral("Cliente"), "AllCliFor", "PK_CliFor",
                         "Nome;NomeResumido;CPF", DS, "FK_CLIFOR");
    FK_CliFor->LocateListFields = QStringLiteral("RECEITADESPESA,Fk_ApropFinanPadrao");
    FK_CliFor->SetLocateWhere(QStringLiteral("Cliente = '1'"));
    FK_Indice = localiza(PanelSuperior, "FK_Indice", U("Índice"), "ViewAllIndice", "PK_INDICE", "DESCRICAO", DS, "FK_INDICE");
    MESANOINICIAL = edit(PanelSuperior, "MESANOINICIAL", QStringLiteral("Mes/Ano Inicial"), "MESANOINICIAL");
    MESANOINICIAL->SetMascara(QStringLiteral("!99/9999;1; "));
    MesAnoFinal = new TKxEdit(PanelSuperior);
    MesAnoFinal->setObjectName(QStringLiteral("MesAnoFinal"));
    MesAnoFinal->SetCaption(QStringLiteral("Mes/Ano Final"));
    MesAnoFinal->setReadOnly(true);
    periodicidade = combo(PanelSuperior, "periodicidade", QStringLiteral("Periodicidade"), "PERIODICIDADE",
                          {QStringLiteral("Mensal"), QStringLiteral("Semanal"), QStringLiteral("Quinzenal"),
                           QStringLiteral("Trimestral")},
                          {QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("Q"), QStringLiteral("T")});
    grid->addWidget(TipoMovto, 0, 0);
    grid->addWidget(Descricao, 0, 1, 1, 3);
    grid->addWidget(NumDocto, 0, 4);
    grid->addWidget(TipoReceita, 1, 0);
    grid->addWidget(FK_CliFor, 1, 1, 1, 3);
    grid->addWidget(FK_Indice, 1, 4);
    grid->addWidget(DiaVencto, 2, 0);
    grid->addWidget(QtdeParcelas, 2, 1);
    grid->addWidget(ValorParcela, 2, 2);
    grid->addWidget(MESANOINICIAL, 2, 3);
    grid->addWidget(MesAnoFinal, 2, 4);
    grid->addWidget(periodicidade, 3, 0);

    KxPageControl2 = new QTabWidget(KxPagDados);
    KxPageControl2->setObjectName(QStringLiteral("KxPageControl2"));
    const auto aba = [this](const QString& titulo, const char* nome) {
        return titulotelas::Aba(KxPageControl2, titulo, nome);
    };
    tbsGeral = aba(QStringLiteral("Geral"), "tbsGeral");
    tbsInstrCobr = aba(U("Instrução de Cobrança"), "tbsInstrCobr");
    TbsRateioApropriacao = aba(U("&Rateio de Apropriação"), "TbsRateioApropriacao");
    new QVBoxLayout(TbsRateioApropriacao);
    fraRateio = new TmanApropFinanRateio(TbsRateioApropriacao, qCRecAuto);
    fraRateio->SetDataSetMestre(qCRecAuto);
    TbsRateioApropriacao->layout()->addWidget(fraRateio);

    auto* geral = new QGridLayout(tbsGeral);
    FK_ApropFinan = localiza(tbsGeral, "FK_ApropFinan", U("Apropriação"), "FinApropFinan", "PK_ApropFinan", "Descricao",
                             fraRateio->dsApropRateio, "FK_APROPFINAN");
    FK_ApropFinan->SetLocateWhere(QStringLiteral("TIPO = 'C' AND ATIVO = '1'"));
    FK_CentroCusto = localiza(tbsGeral, "FK_CentroCusto", QStringLiteral("Centro Custo"), "VIEWAPROP_EM_CCUSTO",
                              "PK_CENTROCUSTO", "DESCRICAO_CUSTO", fraRateio->dsApropRateio, "FK_CENTROCUSTO");
    geral->addWidget(FK_ApropFinan, 0, 0);
    geral->addWidget(FK_CentroCusto, 0, 1);
    geral->setRowStretch(1, 1);

    auto* instrucao = new QGridLayout(tbsInstrCobr);
    TipoJurosApartir = combo(tbsInstrCobr, "TipoJurosApartir", QStringLiteral("Tipo de Juros"), "TIPOJUROSAPARTIR",
                             {QString(), U("DIÁRIO"), QStringLiteral("MENSAL")},
                             {QString(), QStringLiteral("D"), QStringLiteral("M")});
    QtdeDiasJurosApartir =
        edit(tbsInstrCobr, "QtdeDiasJurosApartir", QStringLiteral("Qtde. Dias Juros a partir"), "QTDEDIASJUROSAPARTIR");
    PercJurosApartir = edit(tbsInstrCobr, "PercJurosApartir", QStringLiteral("% Juros"), "PERCJUROSAPARTIR");
    ValorMultaApartir = edit(tbsInstrCobr, "ValorMultaApartir", QStringLiteral("Valor Multa a partir"), "VALORMULTAAPARTIR");
    QtdeDiasMultaApartir =
        edit(tbsInstrCobr, "QtdeDiasMultaApartir", QStringLiteral("Qtde. Dias Multa a partir"), "QTDEDIASMULTAAPARTIR");
    PercMultaApartir = new TKxEdit(tbsInstrCobr);
    PercMultaApartir->setObjectName(QStringLiteral("PercMultaApartir"));
    PercMultaApartir->SetCaption(QStringLiteral("% Multa"));
    FK_TipoCobranca = combo(tbsInstrCobr, "FK_TipoCobranca", U("Tipo de Cobrança"), "FK_TIPOCOBRANCA", {}, {});
    FK_ContaCorrente = localiza(tbsInstrCobr, "FK_ContaCorrente", QStringLiteral("Conta Corrente"),
                                "ViewAllContaCorrente", "PK_CONTACORRENTE", "Conta", DS, "FK_CONTACORRENTE");
    FK_ContaCorrente->LocateListFields = QStringLiteral("PK_Bancos");
    ValorMoraDiaria = edit(tbsInstrCobr, "ValorMoraDiaria", U("Valor Mora Diária"), "VALORMORAAPARTIR");
    QtdeDiasMoraApartir =
        edit(tbsInstrCobr, "QtdeDiasMoraApartir", QStringLiteral("Qtde. Dias Mora a partir"), "QTDEDIASMORAAPARTIR");
    DiasProtesto = edit(tbsInstrCobr, "DiasProtesto", QStringLiteral("Qtde. de Dias p/ Protesto"), "DIASPROTESTO");
    instrucao->addWidget(TipoJurosApartir, 0, 0);
    instrucao->addWidget(QtdeDiasJurosApartir, 0, 1);
    instrucao->addWidget(PercJurosApartir, 0, 2);
    instrucao->addWidget(ValorMultaApartir, 1, 0);
    instrucao->addWidget(QtdeDiasMultaApartir, 1, 1);
    instrucao->addWidget(PercMultaApartir, 1, 2);
    instrucao->addWidget(ValorMoraDiaria, 2, 0);
    instrucao->addWidget(QtdeDiasMoraApartir, 2, 1);
    instrucao->addWidget(DiasProtesto, 2, 2);
    instrucao->addWidget(FK_TipoCobranca, 3, 0);
    instrucao->addWidget(FK_ContaCorrente, 3, 1, 1, 2);
    instrucao->setRowStretch(4, 1);

    auto* botoes = new QHBoxLayout;
    btnGerarReceitas = new QPushButton(QStringLiteral("Gerar Receitas"), KxPagDados);
    btnGerarReceitas->setObjectName(QStringLiteral("btnGerarReceitas"));
    btnGerarReceitas->setToolTip(QStringLiteral("gerar receitas ..."));
    btnCancelarReceitas = new QPushButton(QStringLiteral("Consulta Receitas Geradas"), KxPagDados);
    btnCancelarReceitas->setObjectName(QStringLiteral("btnCancelarReceitas"));
    btnCancelarReceitas->setToolTip(QStringLiteral("consulta receitas geradas"));
    botoes->addStretch(1);
    botoes->addWidget(btnGerarReceitas);
    botoes->addWidget(btnCancelarReceitas);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelSuperior);
        layout->addWidget(KxPageControl2, 1);
        layout->addLayout(botoes);
    }

    auto checa = [this](QWidget* w) {
        if (!ValidaDados(w))
            throw EKxAbort();
    };
    for (TLabelDBEdit* e : {DiaVencto, NumDocto})
        e->OnExit = checa;
    for (TLabelDBEdit* e : {QtdeParcelas, MESANOINICIAL})
        e->OnExit = [this, checa](QWidget* w) {
            checa(w);
            CalculaMesAnoFinal();
        };
    ValorParcela->OnExit = [this](QWidget*) { ValorParcelaExit(); };
    ValorMultaApartir->OnExit = [this](QWidget*) { ValorMultaApartirExit(); };
    PercMultaApartir->OnExit = [this](QWidget*) { PercMultaApartirExit(); };
    PercJurosApartir->OnExit = [this](QWidget*) { PercJurosApartirExit(); };
    ValorMoraDiaria->OnExit = [this, checa](QWidget* w) {
        if (Valor("VALORMORAAPARTIR").Sign() > 0 && Valor("QTDEDIASMORAAPARTIR").Sign() <= 0 && Editando())
            qCRecAuto->FieldByName(QStringLiteral("QTDEDIASMORAAPARTIR"))->SetAsInteger(1);
        checa(w);
    };
    FK_CliFor->OnExit = [this](QWidget*) {
        if (Editando())
            m_entidade->AplicaInstrucaoCobranca();
        MostraPercMulta();
    };
    auto protegido = [](const std::function<void()>& acao) {
        KxProtege([&] {
            acao();
        });
    };
    connect(TipoReceita, QOverload<int>::of(&QComboBox::activated), this,
            [this, protegido](int) { protegido([this] { TipoReceitaClick(); }); });
    connect(btnGerarReceitas, &QPushButton::clicked, this,
            [this, protegido] { protegido([this] { btnGerarReceitasClick(); }); });
    connect(btnCancelarReceitas, &QPushButton::clicked, this,
            [this, protegido] { protegido([this] { btnCancelarReceitasClick(); }); });
}

TmanCRecAuto::~TmanCRecAuto() = default;

void TmanCRecAuto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCRecAuto);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    KxPageControl2->setCurrentWidget(tbsGeral);
    m_entidade = TEntidadeCustom::Create<TfinCRecAuto>();
    m_entidade->SetValidQry(qCRecAuto);
    m_preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    m_preferencia->SetValidQry(qCRecAuto);
    HabilitaEdicao(false);
}

void TmanCRecAuto::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    KxProtege([&] {
        const QString numero = m_lote ? QString() : QStringLiteral("A.NUMDOCTO AS \"Número Docto\", ");
        LookUpForm1->SetSQL({QStringLiteral("SELECT A.PK_CRECAUTO AS \"ID\", ") + numero +
                             QStringLiteral(
                                 "A.DESCRICAO AS \"Descrição\", A.DIAVENCTO AS \"Dia Vencto\", "
                                 "A.QTDEPARCELAS AS \"Qtde Parcelas\", A.VALORPARCELA AS \"Valor Parcela\", "
                                 "A.FK_CLIFOR AS \"Cód Cliente\", C.NOME AS \"Nome Cliente/Fornecedor\", "
                                 "A.DTCADASTRO AS \"Data Cadastro\", A.FK_EMPRESAS, A.FK_SITUACAO "
                                 "FROM FINCRECAUTO A LEFT JOIN ALLCLIFOR C ON C.PK_CLIFOR = A.FK_CLIFOR WHERE A.LOTE = '") +
                             (m_lote ? QStringLiteral("1") : QStringLiteral("0")) +
                             QStringLiteral("' AND A.FK_EMPRESAS = ") + QString::number(findatamodule::EmpresaSessao()) +
                             QStringLiteral(" AND A.FK_SITUACAO <> 3 ORDER BY A.PK_CRECAUTO")});
        LookUpForm1->Execute();
    });
}

void TmanCRecAuto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qCRecAuto->Close();
    TFormPadraoSql::closeEvent(event);
}

TKxDecimal TmanCRecAuto::Valor(const char* campo) const
{
    if (!qCRecAuto->Active() || (qCRecAuto->IsEmpty() && qCRecAuto->State() != dsInsert))
        return TKxDecimal();
    TKxField* f = qCRecAuto->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsBCD() : TKxDecimal();
}

bool TmanCRecAuto::Editando() const
{
    return qCRecAuto->Active() && (qCRecAuto->State() == dsEdit || qCRecAuto->State() == dsInsert);
}

void TmanCRecAuto::HabilitaEdicao(bool sim)
{
    PanelSuperior->setEnabled(sim);
    tbsGeral->setEnabled(sim);
    tbsInstrCobr->setEnabled(sim);
    if (sim && qCRecAuto->State() == dsInsert)
        KxPageControl2->setCurrentWidget(tbsGeral);
    if (sim && KxPageControl->currentWidget() == KxPagDados)
        NumDocto->setFocus();
}

void TmanCRecAuto::ApontaFrame()
{
    fraRateio->TabelaRateio = QStringLiteral("FinCRecAutoApropRateio");
    fraRateio->CampoFK = QStringLiteral("FK_CRecAuto");
    fraRateio->TabelaTitulo = QStringLiteral("FinCRecAuto");
    fraRateio->CampoPK = QStringLiteral("PK_CRecAuto");
    const qint64 chave = qCRecAuto->Active() && !qCRecAuto->IsEmpty()
                             ? qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsLargeInt()
                             : 0;
    fraRateio->SetPkTitulo(chave);
    fraRateio->ValorTitulo = Valor("VALORPARCELA");
    fraRateio->TipoApropriacao = QStringLiteral("C");
    fraRateio->AtualizaEdicao();
    fraRateio->CarregaRateio();
}

void TmanCRecAuto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qCRecAuto->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        bool ok = false;
        qint64 chave = m_chave.toLongLong(&ok);
        if (!ok || chave <= 0)
            chave = LookUpForm1->GetFieldValue(QStringLiteral("ID")).trimmed().toLongLong(&ok);
        qCRecAuto->SetParamByName(QStringLiteral("PK_CRECAUTO"), ok && chave > 0 ? chave : qint64(-1));
        qCRecAuto->Open();
        FK_ContaCorrente->SetLocateWhere(QStringLiteral("FK_Empresas = ") + QString::number(findatamodule::EmpresaSessao()));
        if (FK_TipoCobranca->count() == 0) {
            QStringList itens, chaves;
            for (const kxsql::TRow& l : kxsql::Select(GetDefaultConnection(),
                                                      QStringLiteral("SELECT PK_TIPOCOBRANCA, DESCRICAO FROM FINTIPOCOBRANCA")))
                chaves << kxsql::Text(l[0]).trimmed(), itens << kxsql::Text(l[1]).trimmed();
            FK_TipoCobranca->addItems(itens);
            FK_TipoCobranca->SetItemsKey(chaves);
            FK_TipoCobranca->UpdateText();
        }
        ApontaFrame();
        MostraPercMulta();
        const bool temModelo = !qCRecAuto->IsEmpty();
        btnGerarReceitas->setEnabled(temModelo);
        btnCancelarReceitas->setEnabled(temModelo);
        CalculaMesAnoFinal();
        ModeloMostrado();
    } else {
        m_chave = QStringLiteral("-1");
    }
    HabilitaEdicao(false);
}

bool TmanCRecAuto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

bool TmanCRecAuto::ValidaDados(QObject* sender)
{
    m_entidade->ClearErrors();
    if (!sender || sender == ToolNavigator1)
        m_entidade->ValidateRecord();
    else
        m_entidade->CheckField(sender->objectName().toUpper());
    if (!m_entidade->HasErrors())
        return true;
    CheckErrorList(m_entidade->Errors(), this, DS);
    return false;
}

bool TmanCRecAuto::ValidaRateio()
{
    using mancrecauto::U;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool temLinha = linhas->Active() && (!linhas->IsEmpty() || linhas->State() == dsInsert);
    if (!temLinha) {
        Mensagem(U("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
        return false;
    }
    if (linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() <= 0) {
        Mensagem(U("Obrigatório informar o Código de Apropriação para o Rateio !"));
        return false;
    }
    if (TfinPreferencia::ExigeCentroCusto() && linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsLargeInt() <= 0) {
        Mensagem(U("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
        return false;
    }
    const TKxDecimal valor = Valor("VALORPARCELA");
    if (linhas->RecordCount() <= 1 && (linhas->State() == dsEdit || linhas->State() == dsInsert))
        linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(valor);
    fraRateio->ValorTitulo = valor;
    fraRateio->AgrupaRateio();
    const TKxDecimal diferenca = (valor - fraRateio->AtualizaTotais(valor)).Rescaled(2);
    if (diferenca.Sign() > 0) {
        Mensagem(U("\"Rateio de Apropriação\" não totaliza 100% do valor do título !\r\nValor da Diferença: ") +
                 mancrecauto::Moeda(diferenca));
        return false;
    }
    if (diferenca.Sign() < 0) {
        Mensagem(U("Rateio não permitido !\r\nOs valores rateados no \"Rateio de Apropriação\"\r\n"
                   "ultrapassam o valor total do título !"));
        return false;
    }
    if (linhas->State() == dsEdit || linhas->State() == dsInsert)
        linhas->Post();
    return true;
}

void TmanCRecAuto::GravaRateio()
{
    // The rows typed or rewritten in memory go with the template, in the save's transaction.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->ChangeCount() == 0)
        return;
    const qint64 chave = m_chave.toLongLong();
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        if (linhas->FieldByName(QStringLiteral("FK_CRECAUTO"))->AsLargeInt() != chave) {
            linhas->Edit();
            linhas->FieldByName(QStringLiteral("FK_CRECAUTO"))->SetAsLargeInt(chave);
            linhas->Post();
        }
    linhas->BeforePost = checagem;
    linhas->ApplyChanges(false);
    linhas->MergeChangeLog();
}

void TmanCRecAuto::ValorParcelaExit()
{
    if (!ValidaDados(ValorParcela))
        throw EKxAbort();
    const TKxDecimal valor = Valor("VALORPARCELA");
    fraRateio->ValorTitulo = valor;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    // The single row follows the value in memory; it is written with the template.
    if (Editando() && linhas->Active() && linhas->RecordCount() == 1) {
        TKxField* rateio = linhas->FieldByName(QStringLiteral("VALORRATEIO"));
        if (rateio->AsBCD() != valor) {
            const auto checagem = linhas->BeforePost;
            linhas->BeforePost = nullptr;
            if (linhas->State() == dsBrowse)
                linhas->Edit();
            rateio->SetAsBCD(valor);
            linhas->Post();
            linhas->BeforePost = checagem;
            fraRateio->AgrupaRateio();
            fraRateio->AtualizaTotais(valor);
        }
    }
    if (Editando())
        m_entidade->AplicaInstrucaoCobranca();
    MostraPercMulta();
}

void TmanCRecAuto::MostraPercMulta()
{
    using mancrecauto::U;
    const TKxDecimal multa = Valor("VALORMULTAAPARTIR");
    const TKxDecimal parcela = Valor("VALORPARCELA");
    if (multa.Sign() <= 0 || parcela.Sign() <= 0) {
        PercMultaApartir->setText(QStringLiteral("0,00"));
        return;
    }
    const TKxDecimal percentual = (multa * mancrecauto::kCem).Dividido(parcela, 2);
    if (percentual > mancrecauto::kCem) {
        PercMultaApartir->setText(QStringLiteral("0,00"));
        Mensagem(U("Percentual de multa não pode ultrapassar a 100% !"));
        ValorMultaApartir->setFocus();
        return;
    }
    PercMultaApartir->setText(mancrecauto::Moeda(percentual));
}

void TmanCRecAuto::ValorMultaApartirExit()
{
    MostraPercMulta();
    if (!ValidaDados(ValorMultaApartir))
        throw EKxAbort();
}

void TmanCRecAuto::PercMultaApartirExit()
{
    using mancrecauto::U;
    TKxDecimal percentual;
    QString texto = PercMultaApartir->text().trimmed();
    texto.remove(QLatin1Char('.'));
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    if (texto.isEmpty())
        texto = QStringLiteral("0");
    if (!TKxDecimal::TryParse(texto, &percentual)) {
        Mensagem(U("Informe um valor válido como percentual de multa !"));
        return;
    }
    if (percentual > mancrecauto::kCem) {
        Mensagem(U("Percentual de multa não pode ultrapassar a 100% !"));
        if (KxPageControl2->currentWidget() == tbsInstrCobr)
            throw EKxAbort();
        return;
    }
    if (percentual.Sign() > 0 && Editando()) {
        const TKxDecimal parcela = Valor("VALORPARCELA");
        const TKxDecimal multa = parcela.Sign() > 0 ? (parcela * percentual).Dividido(mancrecauto::kCem, 2) : TKxDecimal();
        qCRecAuto->FieldByName(QStringLiteral("VALORMULTAAPARTIR"))->SetAsBCD(multa);
        if (multa.Sign() <= 0)
            qCRecAuto->FieldByName(QStringLiteral("QTDEDIASMULTAAPARTIR"))->SetAsInteger(0);
    }
    if (percentual.Sign() > 0 && Editando() && Valor("QTDEDIASMULTAAPARTIR").Sign() <= 0)
        qCRecAuto->FieldByName(QStringLiteral("QTDEDIASMULTAAPARTIR"))->SetAsInteger(1);
    if (!ValidaDados(ValorMultaApartir))
        throw EKxAbort();
}

void TmanCRecAuto::PercJurosApartirExit()
{
    using mancrecauto::U;
    const TKxDecimal percentual = Valor("PERCJUROSAPARTIR");
    if (percentual > mancrecauto::kCem) {
        Mensagem(U("Percentual de juros não pode ultrapassar a 100% !"));
        if (KxPageControl2->currentWidget() == tbsInstrCobr)
            throw EKxAbort();
    } else if (percentual.Sign() > 0 && Valor("QTDEDIASJUROSAPARTIR").Sign() <= 0 && Editando()) {
        qCRecAuto->FieldByName(QStringLiteral("QTDEDIASJUROSAPARTIR"))->SetAsInteger(1);
    }
    if (!ValidaDados(PercJurosApartir))
        throw EKxAbort();
}

void TmanCRecAuto::CalculaMesAnoFinal()
{
    if (!qCRecAuto->Active() || (qCRecAuto->IsEmpty() && qCRecAuto->State() != dsInsert))
        return;
    const int parcelas = qCRecAuto->FieldByName(QStringLiteral("QTDEPARCELAS"))->AsInteger();
    if (parcelas <= 0)
        return;
    QString mesAno = qCRecAuto->FieldByName(QStringLiteral("MESANOINICIAL"))->AsString().trimmed();
    if (mesAno.isEmpty() || mesAno == QLatin1String("0"))
        mesAno = QDate::currentDate().toString(QStringLiteral("MM/yyyy"));
    const QDate inicio = m_entidade->DataInicial(mesAno);
    if (!inicio.isValid())
        return;
    const QString periodo = qCRecAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->AsString();
    MesAnoFinal->setText(TfinCRecAuto::DataParcela(parcelas, periodo, inicio).toString(QStringLiteral("MM/yyyy")));
}

void TmanCRecAuto::TipoReceitaClick()
{
    const bool receita = TipoReceita->currentIndex() == 1;
    FK_CliFor->SetLocateWhere(receita ? QStringLiteral("RECEITADESPESA = 'R'") : QStringLiteral("Cliente = '1'"));
    FK_CliFor->SetCaption(receita ? QStringLiteral("Receita") : QStringLiteral("Cliente"));
}

void TmanCRecAuto::btnGerarReceitasClick()
{
    using mancrecauto::U;
    if (!qCRecAuto->Active() || qCRecAuto->IsEmpty())
        return;
    if (!ValidaRateio() || !ValidaDados(ToolNavigator1))
        return;
    TfinCRecAuto::TOpcoesGeracao opcoes;
    opcoes.Lote = m_lote;
    opcoes.Clientes = ClientesDaLista();
    if (m_lote && opcoes.Clientes.isEmpty()) {
        Mensagem(U("É necessário Filtrar os clientes selecionados!"));
        return;
    }
    const QString fim = m_lote ? QStringLiteral("?") : QStringLiteral(" ?");
    opcoes.EmissaoIgualVencimento = Pergunta(U("Gera Título com \"Data Emissão = Data Vencimento\"") + fim) == IDYES;
    opcoes.ReferenciaAnterior =
        Pergunta(U("Gera Título com \"Mês/Ano Referência = Mês/Ano Anterior a Data Emissão\"") + fim) == IDYES;
    QString resposta = InputBoxText(U("Criação de Parcelas Fixas"), U("Informe o número da parcela \"a partir\""),
                                    QStringLiteral("1"));
    if (!InputBoxConfirmado())
        resposta = QStringLiteral("1");
    if (resposta.trimmed().isEmpty())
        return;
    bool ok = false;
    opcoes.ParcelaInicial = resposta.trimmed().toInt(&ok);
    if (!ok || opcoes.ParcelaInicial < 1) {
        Mensagem(U("Número da parcela inválida !"));
        return;
    }
    const int parcelas = qCRecAuto->FieldByName(QStringLiteral("QTDEPARCELAS"))->AsInteger();
    const int ultima = parcelas > 1 ? opcoes.ParcelaInicial + parcelas - 1 : opcoes.ParcelaInicial;
    const auto tres = [](int n) { return QString::number(n).rightJustified(3, QLatin1Char('0')); };
    if (Pergunta(U("Confirma criação de parcela(s) fixa(s) \"") + tres(opcoes.ParcelaInicial) + U(" à \"") + tres(ultima) +
                 U("\" ?")) != IDYES)
        return;
    int gerados = 0;
    try {
        gerados = TfinCRecAuto::GeraReceitas(qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsLargeInt(), opcoes);
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& e) {
        if (e.Message().startsWith(QLatin1Char('-')))
            throw;
        Mensagem((m_lote ? U("Erro na geração de receitas fixas!\r\n>> ") : U("Erro na geração de receitas fixas !\r\n>> ")) +
                 e.Message());
        return;
    }
    Mensagem(TfinCRecAuto::MensagemGeracao(gerados, parcelas, m_lote));
}

void TmanCRecAuto::btnCancelarReceitasClick()
{
    if (!qCRecAuto->Active() || qCRecAuto->IsEmpty())
        return;
    TmanConsDespRecFixas tela(this);
    tela.ChaveOrigem = qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsLargeInt();
    tela.TabelaTitulo = QStringLiteral("FinCRec");
    tela.CampoChave = QStringLiteral("PK_CRec");
    tela.Tipo = QStringLiteral("R");
    tela.CreateForm();
    tela.exec();
}

void TmanCRecAuto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using mancrecauto::U;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
        btnGerarReceitas->setEnabled(false);
        btnCancelarReceitas->setEnabled(false);
        break;
    case kxNavDeletar: {
        trap = false;
        const qint64 chave = qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsLargeInt();
        if (!m_entidade->PodeExcluir(chave)) {
            Mensagem(U("Processo não permitido! Existe(m) Título(s) que não se encontram em \"Aberto\" !\r\n"
                       "Selecione a opção \"Consulta Despesas Geradas\" para exclusão de títulos autorizados."));
            break;
        }
        if (Pergunta(m_lote ? U("Confirma a exclusão deste registro?") : U("Confirma \"exclusão\" deste registro ?")) !=
            IDYES)
            break;
        // The template, its apportionment and its open titles go in one transaction.
        TfinCRecAuto::ExcluiModelo(chave);
        Mensagem(U("Exclusão Realizada !"));
        qCRecAuto->Close();
        m_chave = QStringLiteral("-1");
        SetPaginaAtiva(KxPageControl->indexOf(KxPagPesquisa));
        LookUpForm1->Execute();
        break;
    }
    case kxNavGravar: {
        KxPageControl2->setCurrentWidget(tbsGeral);
        TKxDataSet* linhas = fraRateio->qApropRateio;
        if (linhas->Active() && (linhas->State() == dsEdit || linhas->State() == dsInsert) &&
            linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsInteger() <= 0)
            linhas->Cancel();
        if (!ValidaRateio() || !ValidaDados(ToolNavigator1)) {
            trap = false;
            break;
        }
        m_chave = qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsString().trimmed();
        break;
    }
    default:
        break;
    }
}

void TmanCRecAuto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    TKxConnection* c = GetDefaultConnection();
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaEdicao(true);
        if (qCRecAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->AsString().trimmed().isEmpty())
            qCRecAuto->FieldByName(QStringLiteral("PERIODICIDADE"))->SetAsString(QStringLiteral("M"));
        m_chave = qCRecAuto->FieldByName(QStringLiteral("PK_CRECAUTO"))->AsString().trimmed();
        if (operation == kxNavNovo) {
            qCRecAuto->FieldByName(QStringLiteral("LOTE"))->SetAsString(m_lote ? QStringLiteral("1") : QStringLiteral("0"));
            qCRecAuto->FieldByName(QStringLiteral("FK_TIPODOC"))->SetAsInteger(100);
            m_entidade->AplicaPadroes();
            ApontaFrame();
            m_preferencia->CarregaPreferencia(QStringLiteral("CR"));
            MostraPercMulta();
            TKxDataSet* linhas = fraRateio->qApropRateio;
            if (m_preferencia->ApropFinanPadrao() > 0 && linhas->Active()) {
                if (linhas->IsEmpty())
                    linhas->Append();
                else if (linhas->State() == dsBrowse)
                    linhas->Edit();
                if (linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsInteger() <= 0)
                    linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(m_preferencia->ApropFinanPadrao());
            }
        }
        break;
    case kxNavCancelar:
        HabilitaEdicao(false);
        ApontaFrame();
        MostraPercMulta();
        break;
    case kxNavGravar:
        if (erroTrans)
            break;
        if (!titulotelas::ConcluiGravacao(c, [this] { GravaRateio(); }))
            break;
        HabilitaEdicao(false);
        btnGerarReceitas->setEnabled(true);
        btnCancelarReceitas->setEnabled(true);
        ApontaFrame();
        break;
    default:
        break;
    }
}
