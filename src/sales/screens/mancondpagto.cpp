#include "mancondpagto.h"

#include "dmfat.h"
#include "parcelascondpagto.h"

#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mancondpagto {

const QString kPercentualZero = QStringLiteral("Percentual não pode ser zero.");
const QString kTotalIncompleto =
    QStringLiteral("Verifique, não posso gravar,o percentual Total das parcelas não resulta 100%");
const QString kTotalCompleto = QStringLiteral("Não é possivel adicionar, Total de percentual completo");
const QString kRateioCompleto = QStringLiteral("Não é possivel adicionar, rateio de parcelas completo");
const QString kSuperaTotal = QStringLiteral("Percentual supera o total de 100%");
const QString kErroInsercao = QStringLiteral("Erro na Inserção das parcelas ");

TKxDecimal Percentual(const TKxField* field)
{
    if (!field || field->IsNull())
        return TKxDecimal(0, 4);
    return field->AsBCD();
}

TKxDecimal Cem() { return TKxDecimal::FromInt(100); }

bool Editando(const TKxClientDataSet* dataSet)
{
    return dataSet->State() == dsInsert || dataSet->State() == dsEdit;
}

void Erro(const QString& texto) { CaixaMensagem(texto, QStringLiteral("Erro"), MB_ICONHAND, MB_OK); }

}  // namespace mancondpagto

TManCondPagto::TManCondPagto(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace mancondpagto;
    setObjectName(QStringLiteral("ManCondPagto"));
    SetCaption(QStringLiteral("@Condições de pagamento"));
    qFatCondPagto = DmFat()->qFatCondPagto;
    qFatParcCondPagto = DmFat()->qFatParcCondPagto;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("select PK_CondPagto, Descricao, Juros from FatCondPagto")});
    LookUpForm1->ReturnFromField = QStringLiteral("PK_CONDPAGTO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    CriaCondicao();
    CriaParcelas();
}

TManCondPagto::~TManCondPagto()
{
    // The data module outlives the screen: its sets keep nothing of it.
    qFatCondPagto->AfterOpen = nullptr;
    qFatParcCondPagto->Close();
    qFatCondPagto->Close();
}

void TManCondPagto::CriaCondicao()
{
    pnlDados = new QWidget(KxPagDados);
    pnlDados->setObjectName(QStringLiteral("pnlDados"));
    auto* grid = new QGridLayout(pnlDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 4);
    TKxDataSource* fonte = DmFat()->dsFatCondPagto;
    auto edit = [this, fonte](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(pnlDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(field);
        return e;
    };
    auto combo = [this, fonte](const char* name, const QString& caption, const QString& field,
                               const QStringList& textos) {
        auto* c = new TLabelDBComboBox(pnlDados);
        c->setObjectName(QString::fromLatin1(name));
        c->SetCaption(caption);
        c->addItems(textos);
        c->SetItemsKey({QStringLiteral("0"), QStringLiteral("1")});
        c->SetDataSource(fonte);
        c->SetDataField(field);
        return c;
    };
    auto localiza = [this, fonte](const char* name, const QString& caption, const QString& field, const QString& tabela,
                                  const QString& chave) {
        auto* l = new TKxLocateCode(pnlDados);
        l->setObjectName(QString::fromLatin1(name));
        l->SetCaption(caption);
        l->LocateTable = tabela;
        l->SetLocateKeyField(chave);
        l->SetLocateSearchFields(QStringLiteral("DESCRICAO"));
        l->SetDataSource(fonte);
        l->SetDataField(field);
        return l;
    };
    ldbDescricao = edit("ldbDescricao", QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"));
    ldbJuros = edit("ldbJuros", QStringLiteral("% Juros"), QStringLiteral("JUROS"));
    ldbDiaFixo = edit("ldbDiaFixo", QStringLiteral("Dia Fixo"), QStringLiteral("DIAFIXO"));
    ldbContagem = combo("ldbContagem", QStringLiteral("Contagem"), QStringLiteral("DIASDIRETOS"),
                        {QStringLiteral("Respeita Tabela de Feriados"), QStringLiteral("Dias diretos")});
    ldbDiasNaoUteis = combo("ldbDiasNaoUteis", QStringLiteral("Dias não Úteis"), QStringLiteral("PRORROGARANTECIPAR"),
                            {QStringLiteral("Prorrogar"), QStringLiteral("Antecipar")});
    ldbIndice = localiza("ldbIndice", QStringLiteral("Índice"), QStringLiteral("FK_CONDPAGTOESPEC"),
                         QStringLiteral("FATCONDPAGTOESPEC"), QStringLiteral("PK_CONDPAGTOESPEC"));
    ldbInstrucao = localiza("ldbInstrucao", QStringLiteral("Instrução de Cobrança"),
                            QStringLiteral("FK_INSTRUCAOCOBRANCA"), QStringLiteral("FININSTRUCAOCOBRANCA"),
                            QStringLiteral("PK_INSTRUCAOCOBRANCA"));
    ldbFracionada = new TLabelDbCheckBox(pnlDados);
    ldbFracionada->setObjectName(QStringLiteral("ldbFracionada"));
    ldbFracionada->setText(QStringLiteral("Dividir valor por quantidade de parcelas"));
    ldbFracionada->SetValueChecked(QStringLiteral("1"));
    ldbFracionada->SetValueUnchecked(QStringLiteral("0"));
    ldbFracionada->SetDataSource(fonte);
    ldbFracionada->SetDataField(QStringLiteral("FRACIONADA"));
    grid->addWidget(ldbDescricao, 0, 0, 1, 2);
    grid->addWidget(ldbJuros, 0, 2);
    grid->addWidget(ldbDiaFixo, 0, 3);
    grid->addWidget(ldbContagem, 1, 0);
    grid->addWidget(ldbDiasNaoUteis, 1, 1);
    grid->addWidget(ldbIndice, 1, 2);
    grid->addWidget(ldbInstrucao, 1, 3);
    grid->addWidget(ldbFracionada, 2, 0, 1, 2);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(pnlDados);

    // A negative interest is never left behind.
    auto jurosNegativo = [this](QWidget*) {
        TKxField* juros = qFatCondPagto->Active() ? qFatCondPagto->FindField(QStringLiteral("JUROS")) : nullptr;
        if (juros && !juros->IsNull() && juros->AsBCD().Sign() < 0) {
            ldbJuros->setFocus();
            throw EKxAbort();
        }
    };
    ldbJuros->OnExit = jurosNegativo;
    ldbDiaFixo->OnExit = jurosNegativo;
    connect(ldbContagem, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int indice) { ldbDiasNaoUteis->setEnabled(indice != 1); });
    connect(ldbFracionada, &QCheckBox::toggled, this, [this](bool) { AjustaFracionada(); });
    // The field hooks of the shared set follow each opening.
    qFatCondPagto->AfterOpen = [this](TKxClientDataSet* dataSet) {
        for (const char* nome : {"FK_CONDPAGTOESPEC", "FK_INSTRUCAOCOBRANCA"})
            if (TKxField* campo = dataSet->FindField(QString::fromLatin1(nome)))
                campo->OnChange = [this](TKxField*) { AjustaEspecial(); };
        if (TKxField* campo = dataSet->FindField(QStringLiteral("FRACIONADA")))
            campo->OnChange = [this](TKxField*) { AjustaFracionada(); };
    };
}

void TManCondPagto::CriaParcelas()
{
    using namespace mancondpagto;
    auto* area = new QWidget(KxPagDados);
    area->setObjectName(QStringLiteral("pnlParcelas"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(12, 4, 12, 12);

    grdParcelas = new TKxDbGrid(area);
    grdParcelas->setObjectName(QStringLiteral("grdParcelas"));
    grdParcelas->SetDataSource(DmFat()->dsFatParcCondPagto);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdParcelas->Columns() = {coluna(QStringLiteral("DIAS"), QStringLiteral("Quantidade Dias"), 120),
                              coluna(QStringLiteral("PERCENTUAL"), QStringLiteral("Percentual"), 120)};
    grdParcelas->ColumnsChanged();
    grdParcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grdParcelas, 1);
    lblTotal = new QLabel(area);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    layout->addWidget(lblTotal);

    pgParcelas = new QTabWidget(area);
    pgParcelas->setObjectName(QStringLiteral("pgParcelas"));
    tsManual = new QWidget(pgParcelas);
    tsManual->setObjectName(QStringLiteral("tsManual"));
    auto* manual = new QVBoxLayout(tsManual);
    tnParcelas = new TToolNavigator(tsManual);
    tnParcelas->setObjectName(QStringLiteral("tnParcelas"));
    tnParcelas->SetKxDataSet(qFatParcCondPagto);
    // Instalments change only while the condition is being edited, and are saved with it.
    tnParcelas->SetDataSetDBMestre(qFatCondPagto);
    tnParcelas->OnBeforeManagerRec = [this](int operation, bool& trap) { tnParcelasBeforeManagerRec(operation, trap); };
    tnParcelas->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        tnParcelasAfterManagerRec(operation, erroTrans);
    };
    manual->addWidget(tnParcelas);
    grpParcela = new QGroupBox(QStringLiteral("Parcela"), tsManual);
    grpParcela->setObjectName(QStringLiteral("grpParcela"));
    auto* linha = new QHBoxLayout(grpParcela);
    linha->setContentsMargins(8, 24, 8, 8);
    auto edit = [this](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpParcela);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(DmFat()->dsFatParcCondPagto);
        e->SetDataField(field);
        return e;
    };
    ldbDias = edit("ldbDias", QStringLiteral("Quantidade Dias"), QStringLiteral("DIAS"));
    ldbPercentual = edit("ldbPercentual", QStringLiteral("Percentual"), QStringLiteral("PERCENTUAL"));
    linha->addWidget(ldbDias);
    linha->addWidget(ldbPercentual);
    linha->addStretch(1);
    manual->addWidget(grpParcela);
    manual->addStretch(1);
    pgParcelas->addTab(tsManual, QStringLiteral("Manual"));

    tsGera = new QWidget(pgParcelas);
    tsGera->setObjectName(QStringLiteral("tsGera"));
    auto* gera = new QGridLayout(tsGera);
    edtQtdParcelas = new QSpinBox(tsGera);
    edtQtdParcelas->setObjectName(QStringLiteral("edtQtdParcelas"));
    edtQtdParcelas->setRange(1, 1000);
    edtQtdParcelas->setValue(1);
    edtIntervalo = new QSpinBox(tsGera);
    edtIntervalo->setObjectName(QStringLiteral("edtIntervalo"));
    edtIntervalo->setRange(1, 1000);
    edtIntervalo->setValue(30);
    auto* grpRateio = new QGroupBox(QStringLiteral("Forma de Rateio"), tsGera);
    auto* rateio = new QVBoxLayout(grpRateio);
    rbMantem = new QRadioButton(QStringLiteral("Mantem Parcelas Existente"), grpRateio);
    rbMantem->setObjectName(QStringLiteral("rbMantem"));
    rbRedefine = new QRadioButton(QStringLiteral("Redefine Novas Parcelas"), grpRateio);
    rbRedefine->setObjectName(QStringLiteral("rbRedefine"));
    rbRedefine->setChecked(true);
    rateio->addWidget(rbMantem);
    rateio->addWidget(rbRedefine);
    btnExecutar = new QPushButton(QStringLiteral("Executar"), tsGera);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    gera->addWidget(new QLabel(QStringLiteral("Quantidade de  Parcelas"), tsGera), 0, 0);
    gera->addWidget(edtQtdParcelas, 0, 1);
    gera->addWidget(new QLabel(QStringLiteral("Intervalo de dias "), tsGera), 1, 0);
    gera->addWidget(edtIntervalo, 1, 1);
    gera->addWidget(grpRateio, 0, 2, 2, 1);
    gera->addWidget(btnExecutar, 2, 2);
    gera->setRowStretch(3, 1);
    pgParcelas->addTab(tsGera, QStringLiteral("Gera parcelas "));
    connect(btnExecutar, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            btnIncluirParcelasClick();
        });
    });
    layout->addWidget(pgParcelas);

    // The running total never passes 100 as the percentage is left.
    ldbPercentual->OnExit = [this](QWidget*) {
        if (!Editando(qFatParcCondPagto) || Fracionada())
            return;
        TKxField* campo = qFatParcCondPagto->FieldByName(QStringLiteral("PERCENTUAL"));
        if (campo->IsNull())
            campo->SetAsBCD(TKxDecimal(0, 4));
        const TKxDecimal novo = Percentual(campo);
        const TKxDecimal total = qFatParcCondPagto->State() == dsInsert ? m_totalLembrado + novo
                                                                         : m_totalLembrado - m_percAnterior + novo;
        if (total > Cem()) {
            Mensagem(kSuperaTotal, 1);
            ldbPercentual->setFocus();
            throw EKxAbort();
        }
    };

    if (QVBoxLayout* page = KxLayoutDaPagina(KxPagDados))
        page->addWidget(area, 1);
}

void TManCondPagto::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qFatCondPagto);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    pnlDados->setEnabled(false);
    grpParcela->setEnabled(false);
    btnExecutar->setEnabled(false);
}

void TManCondPagto::FormShow()
{
    TFormPadraoSql::FormShow();
    pgParcelas->setCurrentWidget(tsManual);
    if (!m_pesquisaFeita && KxPageControl->currentWidget() == KxPagPesquisa) {
        m_pesquisaFeita = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManCondPagto::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qFatParcCondPagto->Close();
    qFatCondPagto->Close();
    TFormPadraoSql::closeEvent(event);
}

bool TManCondPagto::Fracionada() const
{
    TKxField* campo = qFatCondPagto->Active() ? qFatCondPagto->FindField(QStringLiteral("FRACIONADA")) : nullptr;
    return campo && campo->AsString() == QLatin1String("1");
}

void TManCondPagto::AbreCondicao()
{
    bool ok = false;
    const int chave = LookUpForm1->GetFieldValue(QStringLiteral("PK_CONDPAGTO")).trimmed().toInt(&ok);
    qFatParcCondPagto->Close();
    qFatCondPagto->Close();
    qFatCondPagto->SetParamByName(QStringLiteral("PK_CONDPAGTO"), ok ? chave : -1);
    qFatCondPagto->Open();
    qFatParcCondPagto->Open();
    pnlDados->setEnabled(false);
    grpParcela->setEnabled(false);
    AjustaFracionada();
    AjustaEspecial();
    MostraTotal();
}

void TManCondPagto::AbreParcelasVazias()
{
    // The set follows the condition's key: a new condition has no rows yet.
    qFatParcCondPagto->Close();
    qFatParcCondPagto->Open();
}

void TManCondPagto::MostraTotal(bool aposGerar)
{
    Q_UNUSED(aposGerar);
    const TKxDecimal total = TParcelasCondPagto::CalculaDiasPercent(qFatParcCondPagto).Total;
    const QString mascara = QStringLiteral("#,##0.00");
    lblTotal->setText(QStringLiteral("Percentual Parcelas ") +
                      FormatByMask(mascara, RoundByMask(mascara, total).ToDouble()) + QLatin1Char('%'));
}

void TManCondPagto::AjustaFracionada()
{
    const bool fracionada = Fracionada();
    ldbPercentual->setEnabled(!fracionada);
    grdParcelas->SetColumnVisible(1, !fracionada);
    lblTotal->setVisible(!fracionada);
}

void TManCondPagto::AjustaEspecial()
{
    TKxField* especial =
        qFatCondPagto->Active() ? qFatCondPagto->FindField(QStringLiteral("FK_CONDPAGTOESPEC")) : nullptr;
    const int tipo = especial && !especial->IsNull() ? especial->AsInteger() : 0;
    // Kinds 5 and 6 are never split.
    if (tipo == 5 || tipo == 6) {
        if (mancondpagto::Editando(qFatCondPagto) && Fracionada())
            qFatCondPagto->FieldByName(QStringLiteral("FRACIONADA"))->SetAsString(QStringLiteral("0"));
        ldbFracionada->setChecked(false);
        ldbFracionada->setEnabled(false);
    } else {
        ldbFracionada->setEnabled(true);
    }
}

void TManCondPagto::btnIncluirParcelasClick()
{
    using namespace mancondpagto;
    if (!Editando(qFatCondPagto))
        return;
    try {
        const auto resultado =
            TParcelasCondPagto::GeraParcelas(qFatParcCondPagto, edtQtdParcelas->value(), edtIntervalo->value(),
                                             rbRedefine->isChecked(), Fracionada());
        if (resultado == TParcelasCondPagto::TGeracao::RateioCompleto) {
            Erro(kRateioCompleto);
            return;
        }
    } catch (const EKxAbort&) {
        throw;
    } catch (...) {
        if (Editando(qFatParcCondPagto))
            qFatParcCondPagto->Cancel();
        Erro(kErroInsercao);
    }
    MostraTotal(true);
}

void TManCondPagto::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    if (KxPageControl->currentWidget() == KxPagPesquisa) {
        qFatParcCondPagto->Close();
        qFatCondPagto->Close();
        if (LookUpForm1->Form())
            LookUpForm1->RefreshSearch();
    } else {
        AbreCondicao();
    }
}

bool TManCondPagto::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManCondPagto::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace mancondpagto;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        ldbDescricao->setEnabled(true);
        pnlDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar: {
        if (Editando(qFatParcCondPagto)) {
            tnParcelas->ButtonClick(nbGravar);
            if (Editando(qFatParcCondPagto)) {
                trap = false;
                return;
            }
        }
        if (!Fracionada()) {
            switch (TParcelasCondPagto::ValidaGravacao(qFatParcCondPagto)) {
            case TParcelasCondPagto::TValidacao::PercentualZero:
                Mensagem(kPercentualZero, 1);
                trap = false;
                return;
            case TParcelasCondPagto::TValidacao::TotalZeradoRecusado:
                trap = false;
                return;
            case TParcelasCondPagto::TValidacao::TotalDiferente100:
                Erro(kTotalIncompleto);
                trap = false;
                return;
            case TParcelasCondPagto::TValidacao::Valida:
                break;
            }
        }
        if (ldbIndice->text().trimmed() == QLatin1String("0")) {
            MensagemCampoEmBranco(QStringLiteral("Índice"));
            ldbIndice->setFocus();
            trap = false;
        }
        break;
    }
    default:
        break;
    }
}

void TManCondPagto::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        AbreParcelasVazias();
        ldbDescricao->setFocus();
        btnExecutar->setEnabled(true);
        pnlDados->setEnabled(true);
        break;
    case kxNavEditar:
        ldbDescricao->setFocus();
        btnExecutar->setEnabled(true);
        pnlDados->setEnabled(true);
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            break;
        }
        {
            TKxConnection* connection =
                qFatCondPagto->Connection() ? qFatCondPagto->Connection() : TKxConnection::GetDefault();
            if (connection->InTransaction())
                connection->Commit();
        }
        pnlDados->setEnabled(false);
        btnExecutar->setEnabled(false);
        MostraTotal();
        break;
    case kxNavCancelar:
        AbreParcelasVazias();
        pnlDados->setEnabled(false);
        btnExecutar->setEnabled(false);
        grpParcela->setEnabled(false);
        MostraTotal();
        break;
    default:
        break;
    }
    AjustaFracionada();
}

void TManCondPagto::tnParcelasBeforeManagerRec(int operation, bool& trap)
{
    using namespace mancondpagto;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar: {
        const TKxDecimal total = TParcelasCondPagto::CalculaDiasPercent(qFatParcCondPagto).Total;
        if (operation == kxNavNovo && total > Cem()) {
            Erro(kTotalCompleto);
            trap = false;
            return;
        }
        m_totalLembrado = total;
        m_percAnterior = operation == kxNavEditar
                             ? Percentual(qFatParcCondPagto->FindField(QStringLiteral("PERCENTUAL")))
                             : TKxDecimal(0, 4);
        grdParcelas->setEnabled(true);
        grpParcela->setEnabled(true);
        break;
    }
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (!Fracionada() && Percentual(qFatParcCondPagto->FieldByName(QStringLiteral("PERCENTUAL"))).IsZero()) {
            Mensagem(kPercentualZero, 1);
            ldbPercentual->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManCondPagto::tnParcelasAfterManagerRec(int operation, bool erroTrans)
{
    switch (operation) {
    case kxNavNovo:
        btnExecutar->setEnabled(false);
        ldbDias->setFocus();
        break;
    case kxNavEditar:
        ldbDias->setFocus();
        break;
    case kxNavGravar:
        if (erroTrans)
            MensagemErroGravar();
        [[fallthrough]];
    case kxNavDeletar:
    case kxNavCancelar:
        btnExecutar->setEnabled(true);
        grdParcelas->setEnabled(true);
        if (operation != kxNavDeletar)
            grpParcela->setEnabled(false);
        MostraTotal();
        break;
    default:
        break;
    }
}
