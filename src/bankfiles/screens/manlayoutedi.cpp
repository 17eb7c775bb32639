#include "manlayoutedi.h"

#include "arquivolayoutedi.h"
#include "dmedi.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manlayoutediline.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manlayoutedi {

bool Editando(TKxClientDataSet* ds)
{
    return ds->Active() && (ds->State() == dsInsert || ds->State() == dsEdit);
}

QString Texto(TKxClientDataSet* ds, const char* campo)
{
    if (!ds->Active() || (ds->IsEmpty() && ds->State() != dsInsert))
        return QString();
    TKxField* field = ds->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString();
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

// The descriptive columns the layout row and the definition's general
// information share.
const char* const kDescritivos[] = {"DESCRICAO", "VERSAO", "DTCONFECCAO", "FK_EDITIPO", "OBJETIVO", "IDFORCLIINFO"};

}  // namespace manlayoutedi

std::function<QString(bool salvar)> TmanLayOutEDI::EscolheArquivo;

TmanLayOutEDI::TmanLayOutEDI(QWidget* parent)
    : TFormPadraoSql(parent)
    , m_formato(std::make_unique<TKxFormatText>())
{
    setObjectName(QStringLiteral("manLayOutEDI"));
    SetCaption(QStringLiteral("Editor de Layout de EDI"));
    qEDILayout = DmEDI()->qEDILayout;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,VERSAO,DTCONFECCAO,TIPO");
    LookUpForm1->TitulosColunas = QStringLiteral("CODIGO\"Código\",DESCRICAO\"Descrição\",VERSAO\"Versão\","
                                                 "DTCONFECCAO\"Data de Confecção\",TIPO\"Tipo de EDI\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = true;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmEDI()->dsEDILayout;
    pnlCampos = new QGroupBox(KxPagDados);
    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    auto edit = [](QWidget* pai, TKxDataSource* fonte, const char* nome, const QString& caption, const char* campo) {
        auto* e = new TLabelDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->SetDataSource(fonte);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    };
    auto combo = [](QWidget* pai, TKxDataSource* fonte, const char* nome, const QString& caption, const char* campo,
                    const QStringList& itens, const QStringList& chaves) {
        auto* c = new TLabelDBComboBox(pai);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(caption);
        c->SetItems(itens);
        c->SetItemsKey(chaves);
        c->SetDataSource(fonte);
        c->SetDataField(QString::fromLatin1(campo));
        return c;
    };
    PK_EDILayout = edit(pnlCampos, ds, "PK_EDILayout", QStringLiteral("Código"), "PK_EDILAYOUT");
    PK_EDILayout->SetReadOnly(true);
    Descricao = edit(pnlCampos, ds, "Descricao", QStringLiteral("Descrição"), "DESCRICAO");
    versao = edit(pnlCampos, ds, "versao", QStringLiteral("Versão"), "VERSAO");
    dtConfeccao = edit(pnlCampos, ds, "dtConfeccao", QStringLiteral("Dt. Confecção"), "DTCONFECCAO");
    Objetivo = combo(pnlCampos, ds, "Objetivo", QStringLiteral("Objetivo"), "OBJETIVO",
                     {QStringLiteral("Envio"), QStringLiteral("Retorno"), QStringLiteral("Envio/Retorno")},
                     {QStringLiteral("E"), QStringLiteral("R"), QStringLiteral("A")});
    FK_EDITipo = new TLabelDBLookupCmb(pnlCampos);
    FK_EDITipo->setObjectName(QStringLiteral("FK_EDITipo"));
    FK_EDITipo->SetCaption(QStringLiteral("Tipo de EDI"));
    FK_EDITipo->KeyField = QStringLiteral("PK_EDITIPO");
    FK_EDITipo->ListField = QStringLiteral("DESCRICAO");
    FK_EDITipo->SetListSource(DmEDI()->dsSelEDITipo);
    FK_EDITipo->SetDataSource(ds);
    FK_EDITipo->SetDataField(QStringLiteral("FK_EDITIPO"));
    FK_EDITipo->OnExit = [this](QWidget*) {
        if (qEDILayout->Active() && !qEDILayout->IsEmpty())
            fraColunas->SetTipoEDI(qEDILayout->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger());
    };
    IDForCliInfo = edit(pnlCampos, ds, "IDForCliInfo", QStringLiteral("Identificador"), "IDFORCLIINFO");
    auto* campos = new QGridLayout(pnlCampos);
    campos->setContentsMargins(8, 24, 8, 8);
    campos->setVerticalSpacing(22);
    campos->addWidget(PK_EDILayout, 0, 0);
    campos->addWidget(Descricao, 0, 1, 1, 2);
    campos->addWidget(versao, 0, 3);
    campos->addWidget(dtConfeccao, 0, 4);
    campos->addWidget(Objetivo, 1, 0);
    campos->addWidget(FK_EDITipo, 1, 1, 1, 2);
    campos->addWidget(IDForCliInfo, 1, 3);
    campos->setColumnStretch(2, 1);

    pgcLinhas = new QTabWidget(KxPagDados);
    pgcLinhas->setObjectName(QStringLiteral("pgcLinhas"));
    tsLinha = new QWidget(pgcLinhas);
    tsLinha->setObjectName(QStringLiteral("tsLinha"));
    tsInfoGeral = new QWidget(pgcLinhas);
    tsInfoGeral->setObjectName(QStringLiteral("tsInfoGeral"));
    tsTabelas = new QWidget(pgcLinhas);
    tsTabelas->setObjectName(QStringLiteral("tsTabelas"));
    pgcLinhas->addTab(tsLinha, QStringLiteral("Linha"));
    pgcLinhas->addTab(tsInfoGeral, QStringLiteral("Informações Gerais"));
    pgcLinhas->addTab(tsTabelas, QStringLiteral("Tabelas"));
    connect(pgcLinhas, &QTabWidget::currentChanged, this, [this] { pgcLinhasChange(); });

    // Tab "Linha": the kind chosen and its columns.
    LineList = new QComboBox(tsLinha);
    LineList->setObjectName(QStringLiteral("LineList"));
    connect(LineList, &QComboBox::currentIndexChanged, this, [this] { LineListChange(); });
    auto* colunas = new QTabWidget(tsLinha);
    colunas->setObjectName(QStringLiteral("pgcColunas"));
    fraColunas = new TmanLayoutEDILine(m_formato.get(), qEDILayout, colunas);
    colunas->addTab(fraColunas, QStringLiteral("Definição das Colunas"));
    auto* linha = new QGridLayout(tsLinha);
    linha->addWidget(new QLabel(QStringLiteral("Linha Selecionada"), tsLinha), 0, 0);
    linha->addWidget(LineList, 0, 1);
    linha->setColumnStretch(1, 1);
    linha->addWidget(colunas, 1, 0, 1, 2);

    // Tab "Informações Gerais": the file's settings and the kinds of line.
    m_dsInfoGeral = new TKxDataSource(this);
    m_dsInfoGeral->setObjectName(QStringLiteral("dsInfoGeral"));
    m_dsInfoGeral->SetDataSet(m_formato->InfoGeral());
    m_dsInfoGeral->AutoEdit = false;
    TamLinha = edit(tsInfoGeral, m_dsInfoGeral, "TamLinha", QStringLiteral("Tamanho da Linha (Bytes)"), "TamLinha");
    const QStringList datas{QStringLiteral("DDMMAAAA"),   QStringLiteral("AAAAMMDD"), QStringLiteral("DDMMAA"),
                            QStringLiteral("AAMMDD"),     QStringLiteral("DD/MM/AAAA"), QStringLiteral("AAAA/MM/DD"),
                            QStringLiteral("DD/MM/AA"),   QStringLiteral("AA/MM/DD")};
    FormatoData = combo(tsInfoGeral, m_dsInfoGeral, "FormatoData", QStringLiteral("Formato Data"), "FormatoData",
                        datas, datas);
    const QStringList horas{QStringLiteral("HHMM"), QStringLiteral("HHMMSS"), QStringLiteral("HH:MM"),
                            QStringLiteral("HH:MM:SS")};
    FormatoHora = combo(tsInfoGeral, m_dsInfoGeral, "FormatoHora", QStringLiteral("Formato Hora"), "FormatoHora",
                        horas, horas);
    FormatoNomArq = edit(tsInfoGeral, m_dsInfoGeral, "FormatoNomArq", QStringLiteral("Formato Arquivo"),
                         "FormatoNomArq");
    FormatoNomArq->setToolTip(
        QStringLiteral("( Ex:  PGDDMMSS onde DD= Dia, MM = mes e SS = sequencia de geração )"));
    ExtArq = edit(tsInfoGeral, m_dsInfoGeral, "ExtArq", QStringLiteral("Extensão Arquivo"), "ExtArq");
    ZerosEsquerda = new TLabelDbCheckBox(tsInfoGeral);
    ZerosEsquerda->setObjectName(QStringLiteral("ZerosEsquerda"));
    ZerosEsquerda->setText(QStringLiteral("Completar com zeros"));
    ZerosEsquerda->SetValueChecked(QStringLiteral("1"));
    ZerosEsquerda->SetValueUnchecked(QStringLiteral("0"));
    ZerosEsquerda->SetDataSource(m_dsInfoGeral);
    ZerosEsquerda->SetDataField(QStringLiteral("ZerosEsquerda"));
    SeparadorDecimal = combo(tsInfoGeral, m_dsInfoGeral, "SeparadorDecimal", QStringLiteral("Separador Decimal"),
                             "SeparadorDecimal",
                             {QStringLiteral("Não utilizar"), QStringLiteral("Vírgula"), QStringLiteral("Ponto")},
                             {QStringLiteral("N"), QStringLiteral("V"), QStringLiteral("P")});
    auto* grpLinhas = new QGroupBox(QStringLiteral(" Descrição das Linhas "), tsInfoGeral);
    grpLinhas->setObjectName(QStringLiteral("grpLinhas"));
    sg = new QTableWidget(TLinhasLayoutEDI::kLinhas, 3, grpLinhas);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setHorizontalHeaderLabels({QStringLiteral("Ordem"), QStringLiteral("Código"), QStringLiteral("Descricao")});
    sg->verticalHeader()->setVisible(false);
    sg->horizontalHeader()->setStretchLastSection(true);
    sg->setColumnWidth(0, 50);
    sg->setColumnWidth(1, 70);
    connect(sg, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_mostrandoGrade || item->column() == 0)
            return;
        if (item->column() == 1)
            m_linhas.SetCodigo(item->row(), item->text());
        else
            m_linhas.SetDescricao(item->row(), item->text());
    });
    auto* linhasLayout = new QVBoxLayout(grpLinhas);
    linhasLayout->addWidget(sg);
    auto* info = new QGridLayout(tsInfoGeral);
    info->setContentsMargins(8, 24, 8, 8);
    info->setVerticalSpacing(22);
    info->addWidget(TamLinha, 0, 0);
    info->addWidget(FormatoData, 0, 1);
    info->addWidget(FormatoHora, 0, 2);
    info->addWidget(FormatoNomArq, 1, 0);
    info->addWidget(ExtArq, 1, 1);
    info->addWidget(SeparadorDecimal, 1, 2);
    info->addWidget(ZerosEsquerda, 2, 0);
    info->addWidget(grpLinhas, 0, 3, 4, 1);
    info->setColumnStretch(3, 1);
    info->setRowStretch(3, 1);

    // Tab "Tabelas": the code tables.
    Tabelas = new TLabelDBMemo(tsTabelas);
    Tabelas->setObjectName(QStringLiteral("Tabelas"));
    Tabelas->SetDataSource(m_dsInfoGeral);
    Tabelas->SetDataField(QStringLiteral("Tabelas"));
    auto* tabelas = new QVBoxLayout(tsTabelas);
    tabelas->addWidget(Tabelas);

    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(pnlCampos);
        layout->addWidget(pgcLinhas, 1);
    }
    IniciaGradeLinhas();
}

TmanLayOutEDI::~TmanLayOutEDI()
{
    // The column frame and the info controls work on the engine's tables,
    // which go with the engine before the base frees the children.
    pgcLinhas->disconnect(this);
    LineList->disconnect(this);
    delete fraColunas;
    fraColunas = nullptr;
    m_dsInfoGeral->SetDataSet(nullptr);
}

void TmanLayOutEDI::FormCreate()
{
    TFormPadraoSql::FormCreate();
    DmEDI()->qSelEDITipo->Close();
    DmEDI()->qSelEDITipo->Open();
    FK_EDITipo->ReloadList();
    ToolNavigator1->SetKxDataSet(qEDILayout);
    btSaveLayout = new QAction(QStringLiteral("Savar Layout em arquivo"), ToolNavigator1);
    btSaveLayout->setObjectName(QStringLiteral("btSaveLayout"));
    btLoadLayout = new QAction(QStringLiteral("Ler Layout de arquivo"), ToolNavigator1);
    btLoadLayout->setObjectName(QStringLiteral("btLoadLayout"));
    ToolNavigator1->AddButton(btSaveLayout);
    ToolNavigator1->AddButton(btLoadLayout);
    connect(btSaveLayout, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btSaveLayoutClick();
        });
    });
    connect(btLoadLayout, &QAction::triggered, this, [this] {
        KxProtege([&] {
            btLoadLayoutClick();
        });
    });
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    SetEdicao(false);
}

void TmanLayOutEDI::SetIdentificador(int identificador)
{
    m_identificador = identificador;
    m_temIdentificador = true;
    IDForCliInfo->setEnabled(false);
}

void TmanLayOutEDI::SetTituloIdentificador(const QString& titulo)
{
    IDForCliInfo->SetCaption(titulo);
    IDForCliInfo->setVisible(!titulo.isEmpty());
}

void TmanLayOutEDI::FormShow()
{
    TFormPadraoSql::FormShow();
    if (m_mostrado)
        return;
    m_mostrado = true;
    if (m_tipoPreset > 0) {
        const auto tipos = kxsql::Select(manlayoutedi::Conexao(qEDILayout),
                                         QStringLiteral("SELECT DESCRICAO FROM ALLEDITIPO WHERE PK_EDITIPO = :TIPO"),
                                         {{QStringLiteral("TIPO"), m_tipoPreset}});
        if (!tipos.isEmpty())
            SetCaption(QStringLiteral("Editor de Layout de EDI - ") + kxsql::Text(tipos.first().first()));
    }
    pgcLinhas->setCurrentWidget(tsLinha);
    // A profile that gives its bank number sees the layouts of that bank only.
    QString sql = QStringLiteral("SELECT L.PK_EDILAYOUT AS CODIGO, L.DESCRICAO, L.VERSAO, L.DTCONFECCAO, "
                                 "T.DESCRICAO AS TIPO FROM ALLEDILAYOUT L "
                                 "LEFT JOIN ALLEDITIPO T ON T.PK_EDITIPO = L.FK_EDITIPO");
    if (m_temIdentificador)
        sql += QStringLiteral(" WHERE L.IDFORCLIINFO = %1").arg(m_identificador);
    LookUpForm1->SetSQL({sql});
    KxProtege([&] {
        LookUpForm1->Execute();
    });
    if (LineList->count() > 0)
        LineList->setCurrentIndex(0);
    LineListChange();
}

void TmanLayOutEDI::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qEDILayout->Close();
    DmEDI()->qSelEDITipo->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TmanLayOutEDI::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TmanLayOutEDI::IniciaGradeLinhas()
{
    m_linhas.Inicia();
    MostraGradeLinhas();
}

void TmanLayOutEDI::MostraGradeLinhas()
{
    m_mostrandoGrade = true;
    for (int i = 0; i < TLinhasLayoutEDI::kLinhas; ++i) {
        auto* ordem = new QTableWidgetItem(QStringLiteral("%1º").arg(i + 1));
        ordem->setFlags(ordem->flags() & ~Qt::ItemIsEditable);
        sg->setItem(i, 0, ordem);
        sg->setItem(i, 1, new QTableWidgetItem(m_linhas.Codigo(i)));
        sg->setItem(i, 2, new QTableWidgetItem(m_linhas.Descricao(i)));
    }
    m_mostrandoGrade = false;
}

void TmanLayOutEDI::AtualizaLineList(int indice)
{
    const QSignalBlocker bloqueio(LineList);
    LineList->clear();
    LineList->addItems(m_linhas.Itens());
    LineList->setCurrentIndex(indice >= 0 && indice < LineList->count() ? indice : -1);
}

void TmanLayOutEDI::CarregaDefinicao(const QString& texto)
{
    m_formato->SetDefinicao(texto);
    IniciaGradeLinhas();
    m_linhas.CarregaGradeLinhas(manlayoutedi::Texto(m_formato->InfoGeral(), "Linhas"));
    MostraGradeLinhas();
    AtualizaLineList(0);
    LineListChange();
}

void TmanLayOutEDI::LineListChange()
{
    const QString item = LineList->currentText();
    if (fraColunas && item.contains(u'-'))
        fraColunas->SetLinha(TLinhasLayoutEDI::CodigoDaLinha(item));
}

void TmanLayOutEDI::pgcLinhasChange()
{
    const int indice = LineList->currentIndex();
    AtualizaLineList(-1);
    if (indice >= 0 && indice < LineList->count()) {
        LineList->setCurrentIndex(indice);
        LineListChange();
    }
}

void TmanLayOutEDI::PreparaInfoGeral()
{
    TKxClientDataSet* info = m_formato->InfoGeral();
    if (!info->Active())
        info->CreateDataSet();
    if (manlayoutedi::Editando(info))
        return;
    if (info->IsEmpty())
        info->Append();
    else
        info->Edit();
}

void TmanLayOutEDI::SetEdicao(bool flag)
{
    m_edicao = flag;
    pnlCampos->setEnabled(flag);
    tsInfoGeral->setEnabled(flag);
    tsTabelas->setEnabled(flag);
    if (btSaveLayout)
        btSaveLayout->setEnabled(!flag);
    if (btLoadLayout)
        btLoadLayout->setEnabled(flag);
    TKxClientDataSet* info = m_formato->InfoGeral();
    if (!flag) {
        if (manlayoutedi::Editando(info))
            info->Cancel();
        return;
    }
    if (!manlayoutedi::Editando(qEDILayout))
        return;
    if (qEDILayout->State() == dsInsert) {
        if (m_tipoPreset > 0)
            qEDILayout->FieldByName(QStringLiteral("FK_EDITIPO"))->SetAsInteger(m_tipoPreset);
        if (!m_objetivoPreset.isEmpty())
            qEDILayout->FieldByName(QStringLiteral("OBJETIVO"))->SetAsString(m_objetivoPreset);
        if (m_temIdentificador)
            qEDILayout->FieldByName(QStringLiteral("IDFORCLIINFO"))->SetAsInteger(m_identificador);
    }
    PreparaInfoGeral();
    if (Descricao->isVisible())
        Descricao->setFocus();
}

void TmanLayOutEDI::GravaDefinicao()
{
    using namespace manlayoutedi;
    TKxClientDataSet* info = m_formato->InfoGeral();
    PreparaInfoGeral();
    for (const char* campo : kDescritivos)
        info->FieldByName(QString::fromLatin1(campo))->SetValue(qEDILayout->FieldByName(QString::fromLatin1(campo))->Value());
    info->FieldByName(QStringLiteral("Linhas"))->SetAsString(m_linhas.GetTextoLinhas());
    info->Post();
    qEDILayout->FieldByName(QStringLiteral("EDILAYOUT"))->SetAsString(m_formato->GetDefinicao());
}

void TmanLayOutEDI::CopiaDescritivos()
{
    using namespace manlayoutedi;
    TKxClientDataSet* info = m_formato->InfoGeral();
    if (!info->Active() || info->IsEmpty())
        return;
    for (const char* campo : kDescritivos)
        qEDILayout->FieldByName(QString::fromLatin1(campo))->SetValue(info->FieldByName(QString::fromLatin1(campo))->Value());
}

bool TmanLayOutEDI::ValidaDados()
{
    using namespace manlayoutedi;
    if (Texto(qEDILayout, "DESCRICAO").trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Descrição do Layout não pode estar vazia!"), 0);
        if (Descricao->isVisible())
            Descricao->setFocus();
        return false;
    }
    if (Texto(qEDILayout, "VERSAO").trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Versão não pode estar vazia!"), 0);
        if (versao->isVisible())
            versao->setFocus();
        return false;
    }
    return true;
}

void TmanLayOutEDI::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    if (operation == kxNavDeletar) {
        trap = ConfirmaExclusao();
        return;
    }
    if (operation != kxNavGravar)
        return;
    try {
        TKxClientDataSet* colunas = m_formato->Colunas();
        if (manlayoutedi::Editando(colunas)) {
            if (!fraColunas->ValidaDados(nullptr)) {
                trap = false;
                return;
            }
            colunas->Post();
            fraColunas->SetEdicao(false);
        }
        const int atual = LineList->currentIndex();
        for (int i = 0; i < LineList->count(); ++i) {
            fraColunas->SetLinha(TLinhasLayoutEDI::CodigoDaLinha(LineList->itemText(i)));
            if (!m_formato->VerificaSobreposicao()) {
                {
                    const QSignalBlocker bloqueio(LineList);
                    LineList->setCurrentIndex(i);
                }
                Mensagem(QStringLiteral("Coluna esta sobrepondo a anterior, é necessário corrigi-la!"), 0);
                trap = false;
                return;
            }
        }
        if (atual >= 0)
            fraColunas->SetLinha(TLinhasLayoutEDI::CodigoDaLinha(LineList->itemText(atual)));
        if (!ValidaDados()) {
            trap = false;
            return;
        }
        GravaDefinicao();
    } catch (const EKxAbort&) {
        trap = false;
    } catch (...) {
        trap = false;
        KxShowError(std::current_exception());
    }
}

void TmanLayOutEDI::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        CarregaDefinicao(operation == kxNavNovo ? QString() : manlayoutedi::Texto(qEDILayout, "EDILAYOUT"));
        SetEdicao(true);
        fraColunas->SetTipoEDI(qEDILayout->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger());
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans)
            break;
        if (manlayoutedi::Conexao(qEDILayout)->InTransaction())
            manlayoutedi::Conexao(qEDILayout)->Commit();
        if (operation == kxNavGravar && qEDILayout->Active() && !qEDILayout->IsEmpty())
            m_chaveGravada = qEDILayout->FieldByName(QStringLiteral("PK_EDILAYOUT"))->AsInteger();
        SetEdicao(false);
        break;
    case kxNavCancelar:
        SetEdicao(false);
        CarregaDefinicao(manlayoutedi::Texto(qEDILayout, "EDILAYOUT"));
        break;
    default:
        break;
    }
}

void TmanLayOutEDI::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qEDILayout->Close();
    if (KxPageControl->currentWidget() != KxPagDados) {
        m_chaveGravada = 0;
        return;
    }
    // Editing right after a new layout was saved reopens that layout.
    qEDILayout->SetParamByName(QStringLiteral("PK_EDILAYOUT"),
                               m_chaveGravada > 0 ? m_chaveGravada : ChaveEscolhida().toInt());
    qEDILayout->Open();
    SetEdicao(false);
    CarregaDefinicao(manlayoutedi::Texto(qEDILayout, "EDILAYOUT"));
}

bool TmanLayOutEDI::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TmanLayOutEDI::SalvaLayoutEm(const QString& caminho)
{
    TArquivoLayoutEDI::Grava(caminho, m_formato->GetDefinicao());
}

void TmanLayOutEDI::CarregaLayoutDe(const QString& caminho)
{
    CarregaDefinicao(TArquivoLayoutEDI::Le(caminho));
    if (manlayoutedi::Editando(qEDILayout)) {
        CopiaDescritivos();
        PreparaInfoGeral();
        fraColunas->SetTipoEDI(qEDILayout->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger());
    }
}

void TmanLayOutEDI::btSaveLayoutClick()
{
    const QString caminho =
        EscolheArquivo ? EscolheArquivo(true)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("Savar Layout em arquivo"), QString(),
                                                      QStringLiteral("Arquivos de Layout (*.lay)"));
    if (caminho.isEmpty())
        return;
    SalvaLayoutEm(QFileInfo(caminho).suffix().isEmpty() ? caminho + QStringLiteral(".lay") : caminho);
}

void TmanLayOutEDI::btLoadLayoutClick()
{
    const QString caminho =
        EscolheArquivo ? EscolheArquivo(false)
                       : QFileDialog::getOpenFileName(this, QStringLiteral("Ler Layout de arquivo"), QString(),
                                                      QStringLiteral("Arquivos de Layout (*.lay)"));
    if (!caminho.isEmpty())
        CarregaLayoutDe(caminho);
}
