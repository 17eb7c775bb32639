#include "frmcrecbaixalote.h"

#include "chequeterceirotelas.h"
#include "crecdao.h"
#include "dmcom.h"
#include "dmfincrec.h"
#include "fincrec.h"
#include "mancrecdocbaixa.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdateutils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "runtimesession.h"
#include "kxwaitsink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace frmcrecbaixalote {

using chequeterceirotelas::Protegido;
using chequeterceirotelas::U;

TKxFieldDef Campo(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

// A masked date edit: empty while it shows only its mask.
QDate LeData(const QLineEdit* edit)
{
    QString digitos = edit->text();
    digitos.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
    QDate data;
    if (digitos.isEmpty() || !KxTryStrToDate(edit->text().trimmed(), &data) || !data.isValid())
        return QDate();
    return data;
}

QLineEdit* NovaDataMascarada(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setInputMask(QStringLiteral("99/99/9999"));
    return e;
}

} // namespace frmcrecbaixalote

TFrmCRecBaixaLote::TFrmCRecBaixaLote(QWidget* parent) : TGRFrmPadraoWizard(parent)
{
    using namespace frmcrecbaixalote;
    using chequeterceirotelas::NovaData;
    setObjectName(QStringLiteral("FrmCRecBaixaLote"));
    setWindowTitle(U("Baixa de Títulos a Receber em Lote"));
    resize(820, 580);

    m_filtro = new TKxDataSet(this);
    m_filtro->FieldDefs() = {Campo("ValorInicial", ftFloat), Campo("ValorFinal", ftFloat),
                             Campo("NumDocto", ftString, 15), Campo("Fk_CliFor", ftInteger)};
    m_filtro->CreateDataSet();
    m_filtro->Append();
    m_dsFiltro = new TKxDataSource(this);
    m_dsFiltro->SetDataSet(m_filtro);
    m_lote = new TKxDataSet(this);
    m_lote->FieldDefs() = {Campo("DtRecebimento", ftDate),     Campo("NumDoctoRec", ftString, 15),
                           Campo("DtEmissaoDocto", ftDate),    Campo("Fk_TipoDoc", ftInteger),
                           Campo("Fk_ContaCorrente", ftInteger), Campo("ValorLote", ftFloat)};
    m_lote->CreateDataSet();
    m_lote->Append();
    m_dsLote = new TKxDataSource(this);
    m_dsLote->SetDataSet(m_lote);

    // Informe os Dados para Filtragem
    Pages->setTabText(Pages->indexOf(tsBegin), U("Informe os Dados para Filtragem"));
    Label2->setText(U("Informe os dados para filtrar os títulos a receber em aberto."));
    auto* filtros = static_cast<QVBoxLayout*>(tsBegin->layout());
    auto* grade = new QGridLayout;
    dtInicial = NovaData(tsBegin, QStringLiteral("dtInicial"));
    dtFinal = NovaData(tsBegin, QStringLiteral("dtFinal"));
    grade->addWidget(new QLabel(QStringLiteral(" de "), tsBegin), 0, 0);
    grade->addWidget(dtInicial, 0, 1);
    grade->addWidget(new QLabel(U("até"), tsBegin), 0, 2);
    grade->addWidget(dtFinal, 0, 3);
    auto* periodo = new QGroupBox(U("Período"), tsBegin);
    auto* lp = new QHBoxLayout(periodo);
    rbPeriodoRecebimento = new QRadioButton(U("Período Recebimento"), periodo);
    rbPeriodoVencimento = new QRadioButton(U("Período Vencimento"), periodo);
    rbPeriodoRecebimento->setChecked(true);
    lp->addWidget(rbPeriodoRecebimento);
    lp->addWidget(rbPeriodoVencimento);
    grade->addWidget(periodo, 1, 0, 1, 4);
    auto* valores = new QGroupBox(U(" Intervalo de Valores "), tsBegin);
    auto* lv = new QHBoxLayout(valores);
    edtValorInicial = new QLineEdit(valores);
    edtValorInicial->setObjectName(QStringLiteral("edtValorInicial"));
    edtValorFinal = new QLineEdit(valores);
    edtValorFinal->setObjectName(QStringLiteral("edtValorFinal"));
    lv->addWidget(new QLabel(QStringLiteral("de"), valores));
    lv->addWidget(edtValorInicial);
    lv->addWidget(new QLabel(U("até"), valores));
    lv->addWidget(edtValorFinal);
    grade->addWidget(valores, 2, 0, 1, 4);
    chkDocEspecifico = new QCheckBox(U("Docto. Específico"), tsBegin);
    edtNumDocto = new QLineEdit(tsBegin);
    edtNumDocto->setObjectName(QStringLiteral("edtNumDocto"));
    edtNumDocto->setMaxLength(15);
    edtNumDocto->setPlaceholderText(U("Número Documento"));
    grade->addWidget(chkDocEspecifico, 3, 0);
    grade->addWidget(edtNumDocto, 3, 1, 1, 3);
    chkCliRecEspecifico = new QCheckBox(U("Cliente/Receita Específico(a)"), tsBegin);
    FK_CliFor = new TKxLocateCode(tsBegin);
    FK_CliFor->setObjectName(QStringLiteral("FK_CliFor"));
    FK_CliFor->SetCaption(QStringLiteral("Cliente"));
    FK_CliFor->LocateTable = QStringLiteral("AllCliFor");
    FK_CliFor->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    FK_CliFor->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    FK_CliFor->SetLocateDisplayField(QStringLiteral("Nome"));
    FK_CliFor->SetLocateWhere(QStringLiteral("(Cliente = 1 Or ReceitaDespesa = 'R' or PreCliente = 1)"));
    FK_CliFor->SetDataSource(m_dsFiltro);
    FK_CliFor->SetDataField(QStringLiteral("Fk_CliFor"));
    grade->addWidget(chkCliRecEspecifico, 4, 0);
    grade->addWidget(FK_CliFor, 4, 1, 1, 3);
    chkTipoCob = new QCheckBox(U("Tipo de Cobrança"), tsBegin);
    cbTipoCobranca = new QComboBox(tsBegin);
    cbTipoCobranca->setObjectName(QStringLiteral("cbTipoCobranca"));
    grade->addWidget(chkTipoCob, 5, 0);
    grade->addWidget(cbTipoCobranca, 5, 1, 1, 3);
    filtros->addLayout(grade);
    filtros->addStretch(1);
    edtNumDocto->setEnabled(false);
    FK_CliFor->setEnabled(false);
    cbTipoCobranca->setEnabled(false);

    // Informações da Baixa
    tsTitulos = new QWidget;
    auto* titulos = new QVBoxLayout(tsTitulos);
    dbgTitulos = new TKxDbGrid(tsTitulos);
    dbgTitulos->setObjectName(QStringLiteral("dbgTitulos"));
    dbgTitulos->SetCheckField(true);
    TKxDbGridColumn cliente = TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CLIFOR"), QStringLiteral("Cliente"), 60);
    cliente.Visible = false;
    dbgTitulos->Columns() = {
        chequeterceirotelas::ColunaMarca(),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NUMDOCTO"), QStringLiteral("Docto."), 100),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORPARCELA"), U("Valor Título"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORBRUTORECEBIDO"), QStringLiteral("Valor Recebido"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("SALDORECEBER"), QStringLiteral("Saldo"), 90),
        cliente,
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Nome Fornecedor"), 180),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTPREVISAOREC"), U("Previsão Recebto."), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTVENCIMENTO"), QStringLiteral("Vencimento"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), U("Situação"), 110),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTEMISSAO"), U("Emissão"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("CONTA"), QStringLiteral("Conta Corrente"), 90),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("PK_CREC"), QStringLiteral("ID"), 60),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CONTACORRENTE"), U("Cód. Conta"), 60)};
    dbgTitulos->ColumnsChanged();
    dbgTitulos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (field && !field->IsNull() &&
            (column.FieldName == QLatin1String("VALORPARCELA") || column.FieldName == QLatin1String("SALDORECEBER")))
            text = chequeterceirotelas::Formata(field->AsBCD());
    };
    m_dsTitulos = new TKxDataSource(this);
    StatusBar = new QLabel(tsTitulos);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    KxButton1 = new QPushButton(QStringLiteral("Marcar Todos"), tsTitulos);
    KxButton2 = new QPushButton(QStringLiteral("Desmarcar Todos"), tsTitulos);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(KxButton1);
    marcas->addWidget(KxButton2);
    marcas->addStretch(1);
    marcas->addWidget(StatusBar);

    gbLote = new QGroupBox(U(" Informações do Lote"), tsTitulos);
    auto* gl = new QGridLayout(gbLote);
    NumDoctoRec = new QLineEdit(gbLote);
    NumDoctoRec->setObjectName(QStringLiteral("NumDoctoRec"));
    NumDoctoRec->setMaxLength(15);
    DtEmissaoDocto = NovaDataMascarada(gbLote, QStringLiteral("DtEmissaoDocto"));
    FK_TipoDocAux = new QComboBox(gbLote);
    FK_TipoDocAux->setObjectName(QStringLiteral("FK_TipoDocAux"));
    dtpDataRecebimento = NovaData(gbLote, QStringLiteral("dtpDataRecebimento"));
    FK_ContaCorrente = new TKxLocateCode(gbLote);
    FK_ContaCorrente->setObjectName(QStringLiteral("FK_ContaCorrente"));
    FK_ContaCorrente->SetCaption(QStringLiteral("Conta Corrente"));
    FK_ContaCorrente->LocateTable = QStringLiteral("ViewAllContaCorrente");
    FK_ContaCorrente->SetLocateKeyField(QStringLiteral("PK_CONTACORRENTE"));
    FK_ContaCorrente->SetLocateSearchFields(QStringLiteral("Conta"));
    FK_ContaCorrente->SetLocateDisplayField(QStringLiteral("Conta"));
    FK_ContaCorrente->SetValidMessage(U("Conta Corrente não encontrada"));
    FK_ContaCorrente->SetDataSource(m_dsLote);
    FK_ContaCorrente->SetDataField(QStringLiteral("Fk_ContaCorrente"));
    ValorLote = new QLineEdit(gbLote);
    ValorLote->setObjectName(QStringLiteral("ValorLote"));
    ValorLote->setAlignment(Qt::AlignRight);
    const auto rotulo = [gl, this](const QString& texto, QWidget* campo, int linha, int coluna) {
        gl->addWidget(new QLabel(texto, gbLote), linha, coluna);
        gl->addWidget(campo, linha + 1, coluna);
    };
    rotulo(U("Número Documento"), NumDoctoRec, 0, 0);
    rotulo(U("Data Emissão Docto"), DtEmissaoDocto, 0, 1);
    rotulo(U("Forma de Recebimento"), FK_TipoDocAux, 0, 2);
    rotulo(U("Data Recebimento"), dtpDataRecebimento, 2, 0);
    gl->addWidget(FK_ContaCorrente, 3, 1);
    rotulo(U("Valor do Lote"), ValorLote, 2, 2);
    btnBaixar = new QPushButton(QStringLiteral("Baixar Lote"), tsTitulos);
    btnBaixar->setObjectName(QStringLiteral("btnBaixar"));
    btnBaixaIndividual = new QPushButton(QStringLiteral("Baixa Individual"), tsTitulos);
    btnBaixaIndividual->setObjectName(QStringLiteral("btnBaixaIndividual"));
    btnBaixar->setEnabled(false);
    btnBaixaIndividual->setEnabled(false);
    auto* acoes = new QHBoxLayout;
    acoes->addStretch(1);
    acoes->addWidget(btnBaixar);
    acoes->addWidget(btnBaixaIndividual);
    titulos->addWidget(dbgTitulos, 1);
    titulos->addLayout(marcas);
    titulos->addWidget(gbLote);
    titulos->addLayout(acoes);
    Pages->addTab(tsTitulos, U("Informações da Baixa"));

    connect(chkDocEspecifico, &QCheckBox::toggled, this, [this] { Protegido([this] { chkDocEspecificoClick(); }); });
    connect(chkCliRecEspecifico, &QCheckBox::toggled, this,
            [this] { Protegido([this] { chkCliRecEspecificoClick(); }); });
    connect(chkTipoCob, &QCheckBox::toggled, this, [this] { Protegido([this] { chkTipoCobClick(); }); });
    connect(KxButton1, &QPushButton::clicked, this, [this] { Protegido([this] { KxButton1Click(); }); });
    connect(KxButton2, &QPushButton::clicked, this, [this] { Protegido([this] { KxButton2Click(); }); });
    connect(FK_TipoDocAux, qOverload<int>(&QComboBox::activated), this,
            [this] { Protegido([this] { FK_TipoDocAuxClick(); }); });
    connect(dtpDataRecebimento, &QDateEdit::dateChanged, this, [this] {
        if (!FK_TipoDocAux->isEnabled() || DtEmissaoDocto->isEnabled())
            return;
        // Type 40 keeps the document date on the receipt date.
        if (FK_TipoDocAux->currentData().toInt() == TCRecBaixaLoteHandle::TipoDocEspecie)
            DtEmissaoDocto->setText(dtpDataRecebimento->date().toString(QStringLiteral("dd/MM/yyyy")));
    });
    connect(btnBaixar, &QPushButton::clicked, this, [this] { Protegido([this] { btnBaixarClick(); }); });
    connect(btnBaixaIndividual, &QPushButton::clicked, this,
            [this] { Protegido([this] { btnBaixaIndividualClick(); }); });
    dbgTitulos->OnAfterSelect = [this](TKxDbGrid*) { Protegido([this] { dbgTitulosAfterSelect(); }); };
}

TFrmCRecBaixaLote::~TFrmCRecBaixaLote()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
}

void TFrmCRecBaixaLote::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    if (m_ativo)
        return;
    m_ativo = true;
    const QDate hoje = GetDefaultConnection()->DATE();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    dtInicial->setDate(inicio);
    dtFinal->setDate(inicio.addMonths(1).addDays(-1));
    dtpDataRecebimento->setDate(hoje);
    FK_TipoDocAux->clear();
    FK_TipoDocAux->addItem(QString(), 0);
    TKxDataSet* tipos = DmFinCRec()->qSelFinTipoDocCRec_FormaPagto;
    tipos->Close();
    tipos->Open();
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        FK_TipoDocAux->addItem(tipos->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed(),
                               tipos->FieldByName(QStringLiteral("PK_TIPODOC"))->AsInteger());
    tipos->Close();
    AtualizaMarcacao();
}

void TFrmCRecBaixaLote::PaginaExibida(QWidget* sheet)
{
    if (!m_ativo)
        return;
    chequeterceirotelas::Protegido([&] {
        if (sheet == tsBegin)
            tsBeginShow();
        else if (sheet == tsTitulos && PaginaAnterior() == tsBegin)
            tsTitulosShow();
    });
}

void TFrmCRecBaixaLote::tsBeginShow()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    if (m_titulos)
        m_titulos->Close();
}

void TFrmCRecBaixaLote::chkDocEspecificoClick()
{
    edtNumDocto->setEnabled(chkDocEspecifico->isChecked());
}

void TFrmCRecBaixaLote::chkCliRecEspecificoClick()
{
    FK_CliFor->setEnabled(chkCliRecEspecifico->isChecked());
}

void TFrmCRecBaixaLote::chkTipoCobClick()
{
    cbTipoCobranca->setEnabled(chkTipoCob->isChecked());
    AbrirQuerys(chkTipoCob->isChecked());
}

void TFrmCRecBaixaLote::AbrirQuerys(bool abrir)
{
    cbTipoCobranca->clear();
    if (!abrir)
        return;
    // Each item keeps its own key: the list's order says nothing of the codes.
    TKxDataSet* tipos = DmCom()->qSelTipoCobranca;
    tipos->Close();
    tipos->Open();
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        cbTipoCobranca->addItem(tipos->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed(),
                                tipos->FieldByName(QStringLiteral("PK_TIPOCOBRANCA"))->AsString().trimmed());
    tipos->Close();
    if (cbTipoCobranca->count() > 0)
        cbTipoCobranca->setCurrentIndex(0);
}

QString TFrmCRecBaixaLote::TipoCobrancaEscolhido() const
{
    if (!chkTipoCob->isChecked() || cbTipoCobranca->currentIndex() < 0)
        return QString();
    return cbTipoCobranca->currentData().toString();
}

void TFrmCRecBaixaLote::tsTitulosShow()
{
    using chequeterceirotelas::U;
    m_total = TKxDecimal(0, 2);
    TKxWaitGuard espera(U("Filtrando informações..."));
    AbreTitulos();
}

void TFrmCRecBaixaLote::AbreTitulos()
{
    dbgTitulos->SetDataSource(nullptr);
    m_dsTitulos->SetDataSet(nullptr);
    const qint64 cliente = chkCliRecEspecifico->isChecked() && !m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->IsNull()
                               ? m_filtro->FieldByName(QStringLiteral("Fk_CliFor"))->AsLargeInt()
                               : 0;
    const TSqlComando sql = TCRecDAO::SqlTitulosParaBaixa(
        RunTimeSession()->GetERPInfo()->IdEmpresa,
        rbPeriodoVencimento->isChecked() ? QStringLiteral("V") : QStringLiteral("P"), TipoCobrancaEscolhido(),
        chkDocEspecifico->isChecked() ? edtNumDocto->text().trimmed() : QString(), cliente,
        chequeterceirotelas::LeValor(edtValorFinal->text()), chequeterceirotelas::LeValor(edtValorInicial->text()),
        dtInicial->date(), dtFinal->date());
    m_titulos = sql.CriaQuery();
    m_titulos->Open();
    m_dsTitulos->SetDataSet(m_titulos.get());
    dbgTitulos->SetDataSource(m_dsTitulos);
    AtualizaMarcacao();
}

void TFrmCRecBaixaLote::dbgTitulosAfterSelect()
{
    AtualizaMarcacao();
}

void TFrmCRecBaixaLote::KxButton1Click()
{
    if (!m_titulos || !m_titulos->Active())
        return;
    const TKxBookmark atual = m_titulos->GetBookmark();
    dbgTitulos->SelectAllRows(true);
    if (atual)
        m_titulos->GotoBookmark(atual);
    AtualizaMarcacao();
}

void TFrmCRecBaixaLote::KxButton2Click()
{
    dbgTitulos->SelectAllRows(false);
    AtualizaMarcacao();
}

void TFrmCRecBaixaLote::AtualizaMarcacao()
{
    const int marcados = m_titulos && m_titulos->Active() ? dbgTitulos->SelectedCount() : 0;
    m_total = chequeterceirotelas::SomaMarcados(dbgTitulos, m_titulos.get(), QStringLiteral("SALDORECEBER"));
    btnBaixar->setEnabled(marcados >= 2);
    btnBaixaIndividual->setEnabled(marcados == 1);
    gbLote->setEnabled(marcados != 1);
    const int listados = m_titulos && m_titulos->Active() ? m_titulos->RecordCount() : 0;
    StatusBar->setText(QStringLiteral(" %1 listado(s)   %2 selecionado(s)   Receber: %3")
                           .arg(listados)
                           .arg(marcados)
                           .arg(chequeterceirotelas::Formata(m_total)));
    ValorLote->setText(chequeterceirotelas::Formata(m_total));
}

void TFrmCRecBaixaLote::EscolheFormaRecebimento(int tipoDoc)
{
    const int i = FK_TipoDocAux->findData(tipoDoc);
    FK_TipoDocAux->setCurrentIndex(i < 0 ? 0 : i);
    FK_TipoDocAuxClick();
}

void TFrmCRecBaixaLote::FK_TipoDocAuxClick()
{
    const int tipo = FK_TipoDocAux->currentData().toInt();
    if (tipo == TCRecBaixaLoteHandle::TipoDocEspecie) {
        NumDoctoRec->setText(QStringLiteral("."));
        DtEmissaoDocto->setText(dtpDataRecebimento->date().toString(QStringLiteral("dd/MM/yyyy")));
        NumDoctoRec->setEnabled(false);
        DtEmissaoDocto->setEnabled(false);
        ValorLote->setFocus();
        return;
    }
    const bool data = !TCRecBaixaLoteHandle::SemDocumento(tipo);
    DtEmissaoDocto->setEnabled(data);
    // The number follows the document date: the forms that ask no document ask neither.
    NumDoctoRec->setEnabled(data);
    NumDoctoRec->clear();
    if (data) {
        DtEmissaoDocto->clear();
        NumDoctoRec->setFocus();
    } else {
        DtEmissaoDocto->clear();
        ValorLote->setFocus();
    }
}

TLoteBaixaCRec TFrmCRecBaixaLote::DadosLote() const
{
    TLoteBaixaCRec lote;
    lote.DtRecebimento = dtpDataRecebimento->date();
    lote.NumDoctoRec = NumDoctoRec->text().trimmed();
    lote.DtEmissaoDocto = frmcrecbaixalote::LeData(DtEmissaoDocto);
    lote.TipoDoc = FK_TipoDocAux->currentData().toInt();
    TKxField* conta = m_lote->FieldByName(QStringLiteral("Fk_ContaCorrente"));
    lote.ContaCorrente = conta->IsNull() ? 0 : conta->AsLargeInt();
    lote.ValorLote = chequeterceirotelas::LeValor(ValorLote->text());
    return lote;
}

void TFrmCRecBaixaLote::LimpaLote()
{
    m_total = TKxDecimal(0, 2);
    FK_TipoDocAux->setCurrentIndex(0);
    NumDoctoRec->clear();
    NumDoctoRec->setEnabled(true);
    DtEmissaoDocto->clear();
    DtEmissaoDocto->setEnabled(true);
    m_lote->Edit();
    m_lote->FieldByName(QStringLiteral("Fk_ContaCorrente"))->Clear();
    m_lote->Post();
    ValorLote->clear();
}

void TFrmCRecBaixaLote::btnBaixarClick()
{
    using chequeterceirotelas::U;
    const int marcados = m_titulos && m_titulos->Active() ? dbgTitulos->SelectedCount() : 0;
    const TLoteBaixaCRec lote = DadosLote();
    const TFalhaLoteCRec falha = TCRecBaixaLoteHandle::ValidaLote(marcados, lote, m_total);
    if (!falha.Ok()) {
        Mensagem(falha.Mensagem);
        QWidget* foco = nullptr;
        switch (falha.Campo) {
        case TCampoLoteCRec::Grade: foco = dbgTitulos; break;
        case TCampoLoteCRec::DtRecebimento: foco = dtpDataRecebimento; break;
        case TCampoLoteCRec::TipoDoc: foco = FK_TipoDocAux; break;
        case TCampoLoteCRec::NumDocto: foco = NumDoctoRec; break;
        case TCampoLoteCRec::DtEmissao: foco = DtEmissaoDocto; break;
        case TCampoLoteCRec::ValorLote: foco = ValorLote; break;
        case TCampoLoteCRec::ContaCorrente: foco = FK_ContaCorrente; break;
        case TCampoLoteCRec::Nenhum: break;
        }
        if (foco)
            foco->setFocus();
        return;
    }
    if (Pergunta(U("Confirma a baixa dos títulos selecionados?")) != IDYES)
        return;
    QVector<TTituloLoteCRec> titulos;
    const QList<qint64> chaves = chequeterceirotelas::Marcados(dbgTitulos, m_titulos.get(), QStringLiteral("PK_CREC"));
    for (qint64 chave : chaves) {
        m_titulos->Locate(QStringLiteral("PK_CREC"), chave);
        titulos.append({chave, m_titulos->FieldByName(QStringLiteral("SALDORECEBER"))->AsBCD()});
    }
    TCRecBaixaLoteHandle::Baixa(lote, titulos);
    LimpaLote();
    dbgTitulos->SelectAllRows(false);
    btnBaixar->setEnabled(false);
    AbreTitulos();
}

void TFrmCRecBaixaLote::btnBaixaIndividualClick()
{
    using chequeterceirotelas::U;
    if (!m_titulos || !m_titulos->Active() || m_titulos->IsEmpty() || !dbgTitulos->GetRowSelected())
        throw EKxError(U("-Selecione o título a ser baixado !"));
    const qint64 chave = m_titulos->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
    if (TmanCRecDocBaixa::Executa(chave) == 0)
        return;
    auto titulo = TEntidadeCustom::Create<TfinCRec>();
    if (!titulo->Load(chave) || titulo->DataSet()->IsEmpty())
        throw EKxError(U("-Título de ID %1 não localizado para efetuar a baixa!").arg(chave));
    m_total = TKxDecimal(0, 2);
    dbgTitulos->SetRowSelected(false);
    AbreTitulos();
    LimpaLote();
    AtualizaMarcacao();
}
