/*
 * Maintains the layouts for importing data. The search page lists the layouts through LookUpForm1,
 * using the query built by SqlPesquisa. The data page opens the chosen layout (qConfigImportacao)
 * and its field lines (qConfigImportacaoAdj) by key. qCamposImportacao is the field catalogue for
 * the layout's kind, and qSelCamposImportacao turns field keys into descriptions. ToolNavigator1
 * edits the layout, and ToolNavigator2 edits its lines as a detail of it. Every detail operation,
 * tab change and layout operation rebuilds the RTF view through MontaLayout, and that view can be
 * saved or printed. The datasets belong to DmCom, so the screen closes them when it leaves the
 * data page or closes.
 */
#include "manconfiguracaoimportacao.h"

#include "configuracaoimportacaolayout.h"

#include "dmcom.h"
#include "kxcp1252.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxrtfview.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPrinter>
#include <QPrintDialog>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace manconfiguracaoimportacao {

// Builds the search query with a TIPO column holding each kind's caption. For kinds 1 and 2 with
// captions A and B, the expression is "CASE TIPOIMPORTACAO WHEN 1 THEN 'A' WHEN 2 THEN 'B' ELSE ''
// END". A kind with an empty caption gets no WHEN and falls into ELSE ''.
QString SqlPesquisa()
{
    QString tipo = QStringLiteral("CASE TIPOIMPORTACAO");
    for (const TConfiguracaoImportacaoLayout::TTipo& t : TConfiguracaoImportacaoLayout::Tipos()) {
        const QString caption = TConfiguracaoImportacaoLayout::CaptionPesquisa(t.Chave);
        if (!caption.isEmpty())
            tipo += QStringLiteral(" WHEN %1 THEN '%2'").arg(t.Chave).arg(caption);
    }
    tipo += QStringLiteral(" ELSE '' END");
    // The CAST gives TIPO a single declared type of VARCHAR(30).
    return QStringLiteral("SELECT PK_CONFIGIMPORTACAO AS CODIGO, DESCRICAO, CAST(") + tipo +
           QStringLiteral(" AS VARCHAR(30)) AS TIPO FROM ALLCONFIGURACAOIMPORTACAO ORDER BY DESCRICAO");
}

// A labelled edit bound to one field of fonte; the caller sets its caption.
TLabelDBEdit* Edit(QWidget* pai, TKxDataSource* fonte, const char* nome, const char* campo)
{
    auto* e = new TLabelDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

} // namespace manconfiguracaoimportacao

using namespace manconfiguracaoimportacao;

TManConfiguracaoImportacao::TManConfiguracaoImportacao(QWidget* parent) : TFormPadraoSql(parent)
{
    setObjectName(QStringLiteral("ManConfiguracaoImportacao"));
    SetCaption(QString::fromUtf8("Configuração de lay-outs de importação de dados"));
    // These three datasets are the DmCom module's own; the screen only holds pointers to them.
    qConfigImportacao = DmCom()->qConfigImportacao;
    qConfigImportacaoAdj = DmCom()->qConfigImportacaoAdj;
    qCamposImportacao = DmCom()->qCamposImportacao;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({SqlPesquisa()});
    LookUpForm1->VisibleColumns = QStringLiteral("CODIGO,DESCRICAO,TIPO");
    LookUpForm1->TitulosColunas = QString::fromUtf8("CODIGO\"Código\",DESCRICAO\"Descrição\",TIPO\"Tipo\"");
    LookUpForm1->ReturnFromField = QStringLiteral("CODIGO");
    LookUpForm1->AgregateForm = true;
    // With AutoExec off, the search first runs from FormActivate.
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    pgcDados = new QTabWidget(KxPagDados);
    pgcDados->setObjectName(QStringLiteral("pgcDados"));
    tsDados = new QWidget(pgcDados);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    tsLayout = new QWidget(pgcDados);
    tsLayout->setObjectName(QStringLiteral("tsLayout"));
    pgcDados->addTab(tsDados, QStringLiteral("Dados"));
    pgcDados->addTab(tsLayout, QStringLiteral("&Layout"));

    TKxDataSource* fonte = DmCom()->DsConfigImportacao;
    TKxDataSource* fonteCampos = DmCom()->DsConfigImportacaoAdj;
    auto* dados = new QVBoxLayout(tsDados);
    grpDados = new QGroupBox(tsDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* formDados = new QFormLayout(grpDados);
    ldbDescricao = Edit(grpDados, fonte, "ldbDescricao", "DESCRICAO");
    ldbDescricao->SetCaption(QString::fromUtf8("Descrição"));
    cboTipo = new TLabelDBComboBox(grpDados);
    cboTipo->setObjectName(QStringLiteral("cboTipo"));
    QStringList textos;
    QStringList chaves;
    // Texts and keys are filled in the same order, so item i of the combo stores key i in
    // TIPOIMPORTACAO.
    for (const TConfiguracaoImportacaoLayout::TTipo& t : TConfiguracaoImportacaoLayout::Tipos()) {
        textos << t.Texto;
        chaves << QString::number(t.Chave);
    }
    cboTipo->SetItems(textos);
    cboTipo->SetItemsKey(chaves);
    cboTipo->SetDataSource(fonte);
    cboTipo->SetDataField(QStringLiteral("TIPOIMPORTACAO"));
    formDados->addRow(ldbDescricao);
    formDados->addRow(QStringLiteral("Tipo"), cboTipo);
    dados->addWidget(grpDados);

    ToolNavigator2 = new TKxToolNavigator(tsDados);
    ToolNavigator2->setObjectName(QStringLiteral("ToolNavigator2"));
    dados->addWidget(ToolNavigator2);
    dbgCampos = new TKxDbGrid(tsDados);
    dbgCampos->setObjectName(QStringLiteral("dbgCampos"));
    dbgCampos->SetDataSource(fonteCampos);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    dbgCampos->Columns() = {coluna(QStringLiteral("FK_CAMPOSIMPORTACAO"), QStringLiteral("Campo"), 260),
                            coluna(QStringLiteral("POSICAOINICIAL"), QString::fromUtf8("Posição"), 70),
                            coluna(QStringLiteral("TAMANHO"), QStringLiteral("Tamanho "), 70),
                            coluna(QStringLiteral("CASADECIMAL"), QStringLiteral("Decimal"), 70)};
    dbgCampos->ColumnsChanged();
    dbgCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The field's description, looked up from its key.
    dbgCampos->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field || column.FieldName != QLatin1String("FK_CAMPOSIMPORTACAO"))
            return;
        TKxDataSet* catalogo = DmCom()->qSelCamposImportacao;
        if (!catalogo->Active())
            return;
        for (int i = 0; i < catalogo->RecordCount(); ++i)
            if (catalogo->ValueAt(i, 0).toLongLong() == field->AsLargeInt()) {
                text = catalogo->ValueAt(i, 1).toString().trimmed();
                return;
            }
    };
    dados->addWidget(dbgCampos, 1);

    grpAtributos = new QGroupBox(QStringLiteral(" Atributos "), tsDados);
    grpAtributos->setObjectName(QStringLiteral("grpAtributos"));
    auto* atributos = new QHBoxLayout(grpAtributos);
    cboCampo = new TLabelDBLookupCmb(grpAtributos);
    cboCampo->setObjectName(QStringLiteral("cboCampo"));
    cboCampo->SetDataSource(fonteCampos);
    cboCampo->SetDataField(QStringLiteral("FK_CAMPOSIMPORTACAO"));
    cboCampo->KeyField = QStringLiteral("PK_CAMPOSIMPORTACAO");
    cboCampo->ListField = QStringLiteral("DESCRICAO");
    cboCampo->SetListSource(DmCom()->DsCamposImportacao);
    ldbPosicao = Edit(grpAtributos, fonteCampos, "ldbPosicao", "POSICAOINICIAL");
    ldbTamanho = Edit(grpAtributos, fonteCampos, "ldbTamanho", "TAMANHO");
    ldbDecimal = Edit(grpAtributos, fonteCampos, "ldbDecimal", "CASADECIMAL");
    ldbPosicao->SetCaption(QString::fromUtf8("Posição"));
    ldbTamanho->SetCaption(QStringLiteral("Tamanho"));
    ldbDecimal->SetCaption(QStringLiteral("Decimal"));
    atributos->addWidget(cboCampo, 2);
    atributos->addWidget(ldbPosicao);
    atributos->addWidget(ldbTamanho);
    atributos->addWidget(ldbDecimal);
    dados->addWidget(grpAtributos);
    // activated is emitted for a choice the user makes, not for changes from the dataset, so
    // values are filled in only on the user's pick.
    connect(cboCampo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { KxProtege([this] { CampoEscolhido(); }); });
    // A new kind selects another catalogue, so the field list is reloaded.
    connect(cboTipo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { KxProtege([this] { AtualizaTipo(); }); });

    auto* layout = new QVBoxLayout(tsLayout);
    rtfLayout = new TKxRtfView(tsLayout);
    rtfLayout->setObjectName(QStringLiteral("rtfLayout"));
    rtfLayout->setReadOnly(true);
    layout->addWidget(rtfLayout, 1);
    auto* botoes = new QHBoxLayout;
    btnSalvarLayout = new QPushButton(QStringLiteral("salvar layout em arquivo ..."), tsLayout);
    btnSalvarLayout->setObjectName(QStringLiteral("btnSalvarLayout"));
    btnImprimirLayout = new QPushButton(QStringLiteral("imprimir layout ..."), tsLayout);
    btnImprimirLayout->setObjectName(QStringLiteral("btnImprimirLayout"));
    botoes->addWidget(btnSalvarLayout);
    botoes->addWidget(btnImprimirLayout);
    botoes->addStretch(1);
    layout->addLayout(botoes);
    connect(btnSalvarLayout, &QPushButton::clicked, this, [this] {
        // Nothing is saved while the view holds no RTF.
        if (rtfLayout->Rtf().isEmpty())
            return;
        QString arquivo = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                       QStringLiteral("Arquivos texto (*.rtf)"));
        if (arquivo.isEmpty())
            return;
        // A name with no dot gets ".TXT", so "layout" becomes "layout.TXT" and "layout.rtf" stays
        // as typed. The test looks at the whole path, so a dot in any folder name also stops the
        // suffix.
        if (!arquivo.contains(QLatin1Char('.')))
            arquivo += QStringLiteral(".TXT");
        KxProtege([&] { SalvaLayout(arquivo); });
    });
    connect(btnImprimirLayout, &QPushButton::clicked, this, [this] { KxProtege([this] { ImprimeLayout(); }); });
    // Any tab switch, in either direction, rebuilds the RTF from the current rows.
    connect(pgcDados, &QTabWidget::currentChanged, this, [this] { KxProtege([this] { MontaLayout(); }); });

    if (QVBoxLayout* pagina = KxLayoutDaPagina(KxPagDados))
        pagina->addWidget(pgcDados);
}

TManConfiguracaoImportacao::~TManConfiguracaoImportacao() = default;

void TManConfiguracaoImportacao::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qConfigImportacao);
    ToolNavigator2->SetKxDataSet(qConfigImportacaoAdj);
    // The fields follow the layout's edit and are saved with it.
    ToolNavigator2->SetDataSetDBMestre(qConfigImportacao);
    // With ActionCommit off, the lines do not commit on their own.
    ToolNavigator2->ActionCommit = false;
    // Only the edit buttons stay; the grid is used to move between lines.
    for (int botao : {nbPrimeiro, nbAnterior, nbProximo, nbUltimo})
        ToolNavigator2->Buttons(botao)->setVisible(false);
    // After each line operation, the attribute group is usable only in new or edit. The catalogue
    // is reopened for the current kind before the choice, and the layout text is rebuilt.
    ToolNavigator2->OnAfterManagerRec = [this](int operation, bool) {
        const bool edita = operation == kxNavNovo || operation == kxNavEditar;
        grpAtributos->setEnabled(edita);
        if (edita)
            AbreCatalogo();
        MontaLayout();
    };
    // The screen opens on the search page with both edit groups locked until a navigator operation
    // unlocks them.
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
    grpAtributos->setEnabled(false);
}

void TManConfiguracaoImportacao::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // The search runs only on the first activation; later activations keep the list as it was.
    if (m_pesquisaCriada)
        return;
    m_pesquisaCriada = true;
    KxProtege([&] { LookUpForm1->Execute(); });
}

void TManConfiguracaoImportacao::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    // The detail is closed before its master.
    qConfigImportacaoAdj->Close();
    qConfigImportacao->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManConfiguracaoImportacao::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("CODIGO")).trimmed();
    // "-1" stands in when no row is chosen, so the queries are opened with a number instead of an
    // empty value.
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManConfiguracaoImportacao::AbreLayout(const QVariant& chave)
{
    // The detail is closed first and reopened after the master, both with the same key.
    qConfigImportacaoAdj->Close();
    qConfigImportacao->Close();
    qConfigImportacao->SetParamByName(QStringLiteral("PK_CONFIGIMPORTACAO"), chave);
    qConfigImportacao->Open();
    qConfigImportacaoAdj->SetParamByName(QStringLiteral("PK_CONFIGIMPORTACAO"), chave);
    qConfigImportacaoAdj->Open();
    // The description catalogue is opened once and then kept open; MontaLayout and the grid's mask
    // read it.
    if (!DmCom()->qSelCamposImportacao->Active())
        DmCom()->qSelCamposImportacao->Open();
    AbreCatalogo();
    MontaLayout();
}

void TManConfiguracaoImportacao::AbreCatalogo()
{
    // Kind 0 is used when no layout is open or it has no row; TipoTabela turns the kind into the
    // catalogue query's TIPO parameter.
    const int tipo = qConfigImportacao->Active() && !qConfigImportacao->IsEmpty()
                         ? qConfigImportacao->FieldByName(QStringLiteral("TIPOIMPORTACAO"))->AsInteger()
                         : 0;
    qCamposImportacao->Close();
    qCamposImportacao->SetParamByName(QStringLiteral("TIPO"), TConfiguracaoImportacaoLayout::TipoTabela(tipo));
    qCamposImportacao->Open();
    // The lookup combo keeps its own list, so it is reloaded after the catalogue reopens.
    cboCampo->ReloadList();
}

void TManConfiguracaoImportacao::AtualizaTipo()
{
    AbreCatalogo();
}

void TManConfiguracaoImportacao::CampoEscolhido()
{
    if (!qConfigImportacaoAdj->Active() || !qCamposImportacao->Active() || qCamposImportacao->IsEmpty())
        return;
    // Values are copied only while the line is being inserted or edited.
    if (qConfigImportacaoAdj->State() != dsInsert && qConfigImportacaoAdj->State() != dsEdit)
        return;
    // The catalogue's size and decimals while the line has none of its own.
    const qint64 campo = qConfigImportacaoAdj->FieldByName(QStringLiteral("FK_CAMPOSIMPORTACAO"))->AsLargeInt();
    // This moves the catalogue's cursor, which stays on the matched row, or at Eof when there is
    // no match. For example, suppose the catalogue row has TAMANHO 10 and CASADECIMAL 2. A line
    // with TAMANHO 0 and CASADECIMAL 0 gets 10 and 2. A line with TAMANHO 8 keeps both of its
    // values, because decimals are checked only when the size was empty.
    for (qCamposImportacao->First(); !qCamposImportacao->Eof(); qCamposImportacao->Next()) {
        if (qCamposImportacao->FieldByName(QStringLiteral("PK_CAMPOSIMPORTACAO"))->AsLargeInt() != campo)
            continue;
        TKxField* tamanho = qConfigImportacaoAdj->FieldByName(QStringLiteral("TAMANHO"));
        if (tamanho->AsInteger() == 0) {
            tamanho->SetValue(qCamposImportacao->FieldByName(QStringLiteral("TAMANHO"))->Value());
            TKxField* decimal = qConfigImportacaoAdj->FieldByName(QStringLiteral("CASADECIMAL"));
            if (decimal->AsInteger() == 0)
                decimal->SetValue(qCamposImportacao->FieldByName(QStringLiteral("CASADECIMAL"))->Value());
        }
        break;
    }
}

void TManConfiguracaoImportacao::MontaLayout()
{
    try {
        QVector<TConfiguracaoImportacaoLayout::TCampo> campos;
        QString descricao;
        if (qConfigImportacao->Active() && !qConfigImportacao->IsEmpty()) {
            descricao = qConfigImportacao->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
            TKxDataSet* catalogo = DmCom()->qSelCamposImportacao;
            // Rows are read by index with ValueAt rather than by First/Next; the loop is skipped
            // while the detail is closed.
            for (int i = 0; qConfigImportacaoAdj->Active() && i < qConfigImportacaoAdj->RecordCount(); ++i) {
                TConfiguracaoImportacaoLayout::TCampo campo;
                const qint64 chave =
                    qConfigImportacaoAdj->ValueAt(i, qConfigImportacaoAdj->FieldByName(QStringLiteral("FK_CAMPOSIMPORTACAO"))->Index())
                        .toLongLong();
                // The inner loop has no break, so if keys repeat, the last matching description
                // wins; with no match, Descricao stays empty.
                for (int j = 0; catalogo->Active() && j < catalogo->RecordCount(); ++j)
                    if (catalogo->ValueAt(j, 0).toLongLong() == chave)
                        campo.Descricao = catalogo->ValueAt(j, 1).toString().trimmed();
                campo.Posicao = qConfigImportacaoAdj
                                    ->ValueAt(i, qConfigImportacaoAdj->FieldByName(QStringLiteral("POSICAOINICIAL"))->Index())
                                    .toInt();
                campo.Tamanho =
                    qConfigImportacaoAdj->ValueAt(i, qConfigImportacaoAdj->FieldByName(QStringLiteral("TAMANHO"))->Index())
                        .toInt();
                campo.Decimais =
                    qConfigImportacaoAdj->ValueAt(i, qConfigImportacaoAdj->FieldByName(QStringLiteral("CASADECIMAL"))->Index())
                        .toInt();
                campos << campo;
            }
        }
        // With no open layout, this renders an empty description and no fields.
        rtfLayout->SetRtf(TConfiguracaoImportacaoLayout::RtfLayout(descricao, campos));
    } catch (const EKxError& e) {
        // Errors are shown as a message and not passed on, so the tab switch or navigator
        // operation that called this still completes.
        Mensagem(QString::fromUtf8("Erro na busca das informações do layout de importação !\r\n>> ") + e.Message(), 0);
    }
}

void TManConfiguracaoImportacao::SalvaLayout(const QString& arquivo)
{
    // QSaveFile writes to a temporary file, and commit replaces the target only after the whole
    // write succeeded. A failure in open, write or commit raises the same error.
    QSaveFile saida(arquivo);
    // The RTF text is written in CP1252 encoding.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(KxCp1252Encode(rtfLayout->Rtf())) < 0 || !saida.commit())
        throw EKxError(QString::fromUtf8("-Não foi possível gravar o arquivo ") + arquivo);
}

void TManConfiguracaoImportacao::ImprimeLayout()
{
    // Printing is skipped when the view has no visible text, and also when the dialog is
    // cancelled.
    if (rtfLayout->toPlainText().trimmed().isEmpty())
        return;
    QPrinter impressora;
    QPrintDialog dialogo(&impressora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    const QString descricao = qConfigImportacao->Active() && !qConfigImportacao->IsEmpty()
                                  ? qConfigImportacao->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed()
                                  : QString();
    impressora.setDocName(QString::fromUtf8("Layout de Importação - ") + descricao);
    // The wait cursor covers only the print call and is restored right after.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rtfLayout->document()->print(&impressora);
    QApplication::restoreOverrideCursor();
}

void TManConfiguracaoImportacao::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    // Leaving the data page closes the layout and its lines.
    if (KxPageControl->currentWidget() != KxPagDados) {
        qConfigImportacaoAdj->Close();
        qConfigImportacao->Close();
        return;
    }
    // Entering the data page opens the chosen layout; both groups stay locked until a new or edit
    // operation.
    AbreLayout(ChaveEscolhida().toLongLong());
    grpDados->setEnabled(false);
    grpAtributos->setEnabled(false);
}

bool TManConfiguracaoImportacao::KxPageControlChanging()
{
    // Both the base class and PermiteSairEdicao must allow the change; the second is asked only if
    // the first allows it.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManConfiguracaoImportacao::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // trap true lets the operation go on; when the base class has already vetoed it, nothing more
    // is checked.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        // The description is checked on the edit's text, and the kind is checked on the field. Any
        // kind of 0 or below counts as blank.
        if (ldbDescricao->text().trimmed().isEmpty()) {
            MensagemCampoEmBranco(QString::fromUtf8("Descrição"));
            ldbDescricao->setFocus();
            trap = false;
        } else if (qConfigImportacao->FieldByName(QStringLiteral("TIPOIMPORTACAO"))->AsInteger() <= 0) {
            MensagemCampoEmBranco(QStringLiteral("Tipo"));
            cboTipo->setFocus();
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TManConfiguracaoImportacao::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        // A new layout starts as kind 1, and its catalogue is opened for that kind.
        qConfigImportacao->FieldByName(QStringLiteral("TIPOIMPORTACAO"))->SetAsInteger(1);
        grpDados->setEnabled(true);
        cboTipo->setEnabled(true);
        AbreCatalogo();
        ldbDescricao->setFocus();
        break;
    case kxNavEditar:
        grpDados->setEnabled(true);
        // The kind stays once the layout has fields.
        cboTipo->setEnabled(qConfigImportacaoAdj->IsEmpty());
        ldbDescricao->setFocus();
        break;
    case kxNavGravar:
        // On a failed save, the message is shown and the groups stay enabled for another try.
        if (erroTrans) {
            MensagemErroGravar();
            break;
        }
        grpDados->setEnabled(false);
        // Reopening by the saved key re-reads the layout and its lines and rebuilds the view.
        AbreLayout(qConfigImportacao->FieldByName(QStringLiteral("PK_CONFIGIMPORTACAO"))->Value());
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        grpAtributos->setEnabled(false);
        MontaLayout();
        break;
    case kxNavDeletar:
        grpDados->setEnabled(false);
        MontaLayout();
        break;
    default:
        break;
    }
}
