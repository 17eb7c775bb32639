#include "procemissaochequecopia.h"

#include "chequebaixa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxprotege.h"
#include "kxsql.h"
#include "printcheque.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "runtimesession.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>

TprocEmissaoChequeCopia::TprocEmissaoChequeCopia(QWidget* parent) : TprocPagar(parent)
{
    setObjectName(QStringLiteral("procEmissaoChequeCopia"));
    SetCaption(QString::fromUtf8("Cópia/Reemissão de Cheques"));
    if (auto* grupo = dtInicial->parentWidget() ? qobject_cast<QGroupBox*>(dtInicial->parentWidget()) : nullptr)
        grupo->setTitle(QString::fromUtf8(" Período de Emissão dos Cheques "));
    qTitulosEmissaoCheques = new TKxDataSet(this);
    qTitulosEmissaoCheques->Name = QStringLiteral("qTitulosEmissaoCheques");
    dsTitulos->SetDataSet(qTitulosEmissaoCheques);
    dbg->SetDataSource(dsTitulos);
    btnImprimirCopiaCheques = new QPushButton(QString::fromUtf8("&Imprimir Cópia"), tbsSelRegistros);
    btnImprimirCopiaCheques->setObjectName(QStringLiteral("btnImprimirCopiaCheques"));
    btnImprimirCopiaCheques->setToolTip(QString::fromUtf8("imprimir cópia de cheque"));
    if (auto* botoes = btMarcarTodos->parentWidget()->layout()->itemAt(1)->layout())
        botoes->addWidget(btnImprimirCopiaCheques);
    btnImprimirCopiaCheques->setEnabled(false);
    auto* pagina = qobject_cast<QVBoxLayout*>(tbsSelRegistros->layout());
    auto* baixo = new QHBoxLayout;
    auto* grpLocalizar = new QGroupBox(QStringLiteral(" Localizar Cheque "), tbsSelRegistros);
    auto* hLocalizar = new QHBoxLayout(grpLocalizar);
    hLocalizar->addWidget(new QLabel(QStringLiteral("Número  "), grpLocalizar));
    breNumCheque = new QLineEdit(grpLocalizar);
    breNumCheque->setObjectName(QStringLiteral("breNumCheque"));
    hLocalizar->addWidget(breNumCheque);
    btnLocalizar = new QToolButton(grpLocalizar);
    btnLocalizar->setObjectName(QStringLiteral("btnLocalizar"));
    btnLocalizar->setText(QStringLiteral("..."));
    btnLocalizar->setToolTip(QStringLiteral("localizar cheque"));
    btnLocalizar->setEnabled(false);
    hLocalizar->addWidget(btnLocalizar);
    baixo->addWidget(grpLocalizar);
    BotoesNavegacao(baixo, qTitulosEmissaoCheques);
    baixo->addStretch(1);
    pagina->addLayout(baixo);
    PaineisStatus(pagina, StatusPainel1, StatusPainel2);
    connect(breNumCheque, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const int cursor = breNumCheque->cursorPosition();
        breNumCheque->setText(texto.toUpper());
        breNumCheque->setCursorPosition(cursor);
        btnLocalizar->setEnabled(!texto.trimmed().isEmpty());
    });
    connect(breNumCheque, &QLineEdit::textChanged, this,
            [this](const QString& texto) { btnLocalizar->setEnabled(!texto.trimmed().isEmpty()); });
    connect(btnLocalizar, &QToolButton::clicked, this, [this] { btnLocalizarClick(); });
    const auto atualiza = [this] {
        StatusPainel2->setText(QStringLiteral(" %1 reg(s). selecionado(s)").arg(dbg->SelectedCount()));
        btnImprimirCopiaCheques->setEnabled(dbg->SelectedCount() > 0);
    };
    dbg->OnAfterSelect = [atualiza](TKxDbGrid*) { atualiza(); };
    connect(btMarcarTodos, &QPushButton::clicked, this, atualiza);
    connect(btDesmarcarTodos, &QPushButton::clicked, this, atualiza);
    connect(btnImprimirCopiaCheques, &QPushButton::clicked, this, [this] {
        KxProtege([&] {
            ImprimeCopias();
        });
        AtualizaStatus();
    });
}

TprocEmissaoChequeCopia::~TprocEmissaoChequeCopia() = default;

void TprocEmissaoChequeCopia::CarregaTitulos()
{
    CarregaChequesEmitidos();
    dbg->SelectAllRows(false);
    AtualizaStatus();
}

void TprocEmissaoChequeCopia::AtualizaStatus()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    const int linhas = ds->Active() ? ds->RecordCount() : 0;
    StatusPainel1->setText(QStringLiteral("  %1").arg(linhas, 3, 10, QLatin1Char('0')) +
                           QString::fromUtf8(" cheque(s) pendente(s) p/ emissão ..."));
    StatusPainel2->setText(QStringLiteral(" %1 reg(s). selecionado(s)").arg(dbg->SelectedCount()));
    btnImprimirCopiaCheques->setEnabled(dbg->SelectedCount() > 0);
}

void TprocEmissaoChequeCopia::btnLocalizarClick()
{
    const QString numero = breNumCheque->text().trimmed();
    TKxDataSet* ds = qTitulosEmissaoCheques;
    if (!ds->Active() || !ds->Locate(QStringLiteral("NUMCHEQUE"), numero)) {
        Mensagem(QStringLiteral("Cheque ") + numero + QString::fromUtf8(" não localizado !"));
        breNumCheque->setFocus();
        return;
    }
    if (!dbg->GetRowSelected())
        dbg->SetRowSelected(true);
    AtualizaStatus();
}

void TprocEmissaoChequeCopia::FK_CONTACORRENTEBAIXAExit()
{
    if (pgcProcess->currentIndex() == 0)
        SetCanContinue(ContaCorrente() > 0);
}

void TprocEmissaoChequeCopia::CarregaChequesEmitidos()
{
    TKxDataSet* ds = qTitulosEmissaoCheques;
    ds->Close();
    QString sql = QStringLiteral(
        "SELECT DISTINCT CHEQUE.VALORCHEQUE, CHEQUE.DTEMISSAO, CHEQUE.FAVORECIDO, CHEQUE.FK_CONTACORRENTE, "
        "CHEQUE.NUMCHEQUE, CHEQUE.FK_INDICE, CHEQUE.PK_CHEQUE FROM FINCHEQUE CHEQUE, FINCPAGCHEQUELINK CHEQUELINK, "
        "FINCPAGDOCBAIXA CPAGDOCBAIXA, FINCPAGDOCBAIXALINK CPAGDOCBAIXALINK, FINCPAG CPAG WHERE "
        "(cheque.pk_cheque = chequelink.fk_cpagcheque AND CHEQUELINK.fk_cpagdocbaixa = cpagdocbaixa.pk_cpagdocbaixa "
        "AND CPAGDOCBAIXA.pk_cpagdocbaixa = cpagdocbaixalink.fk_cpagdocbaixa AND CPAGDOCBAIXALINK.fk_cpag = "
        "cpag.pk_cpag) AND CPAG.fk_empresas = :Empresa AND CHEQUE.situacaocheque <> 3 AND CHEQUE.fk_tipodoc = 20");
    QVariantMap parametros{{QStringLiteral("Empresa"), RunTimeSession()->GetERPInfo()->IdEmpresa}};
    if (chkDocEspecifico->isChecked()) {
        sql += QStringLiteral(" AND (CHEQUE.numcheque like :NUMDOCTO) ORDER BY cheque.dtemissao ");
        parametros.insert(QStringLiteral("NUMDOCTO"), (NumDocto->text() + QLatin1Char('%')).trimmed());
    } else {
        sql += QStringLiteral(" AND (cheque.dtemissao between :DtPagamentoIni and :DtPagamentoFim) ");
        parametros.insert(QStringLiteral("DtPagamentoIni"), DataInicial());
        parametros.insert(QStringLiteral("DtPagamentoFim"), DataFinal());
        if (ForEspecifico->isChecked() && Fornecedor() != 0) {
            sql += QStringLiteral(" AND cpag.FK_Clifor = :FK_CliFor");
            parametros.insert(QStringLiteral("FK_CliFor"), Fornecedor());
        }
        const double inicial = qContaCorrenteBaixa->FieldByName(QStringLiteral("VALORINICIAL"))->AsFloat();
        const double final = qContaCorrenteBaixa->FieldByName(QStringLiteral("VALORFINAL"))->AsFloat();
        if (inicial > 0 && final > 0) {
            sql += QStringLiteral(" AND (cheque.valorcheque BETWEEN :ValorParcelaIni AND :ValorParcelaFim)");
            parametros.insert(QStringLiteral("ValorParcelaIni"), inicial);
            parametros.insert(QStringLiteral("ValorParcelaFim"), final);
        }
        sql += QStringLiteral(" AND CHEQUE.FK_CONTACORRENTE = :FK_ContaCorrente ORDER BY cheque.dtemissao");
        parametros.insert(QStringLiteral("FK_ContaCorrente"), ContaCorrente());
    }
    try {
        ds->SetCommandText(sql);
        for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
            ds->SetParamByName(it.key(), it.value());
        ds->Open();
        dbg->Rebind();
    } catch (const std::exception& e) {
        ds->Close();
        Mensagem(QString::fromUtf8("Erro na pesquisa dos cheques emitidos !\r\n>> ") + QString::fromUtf8(e.what()));
    }
}

void TprocEmissaoChequeCopia::ImprimeCopias()
{
    const qint64 conta = ContaCorrente();
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT LAYOUTCOPIACHQ FROM ALLCONTACORRENTE "
                                                     "WHERE PK_CONTACORRENTE = :CONTA"),
                                      {{QStringLiteral("CONTA"), conta}});
    const QString folha = linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
    // No copy sheet is laid out in this system: a name set on the account is refused.
    if (!folha.isEmpty())
        throw EKxError(QString::fromUtf8("-A folha de cópia de cheque \"%1\" desta conta não está disponível. "
                                         "Deixe o campo vazio para imprimir a cópia no layout do cheque.")
                           .arg(folha));
    TKxDataSet* ds = qTitulosEmissaoCheques;
    const QVector<TKxBookmark> marcados = dbg->SelectedBookmarks();
    if (!ds->Active() || marcados.isEmpty())
        return;
    TPrintCheque cheque;
    cheque.Owner = this;
    cheque.ContaCorrente = conta;
    cheque.MostraTelaEmissao = false;
    cheque.LimpaCheques();
    cheque.CarregaLayout();
    const TLocalInfo* local = RunTimeSession()->GetERPInfo()->LocalInfo.get();
    for (const TKxBookmark marca : marcados) {
        ds->GotoBookmark(marca);
        cheque.DataEmissao = ds->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate();
        cheque.Valor = ds->FieldByName(QStringLiteral("VALORCHEQUE"))->AsBCD();
        cheque.Favorecido = ds->FieldByName(QStringLiteral("FAVORECIDO"))->AsString().trimmed();
        cheque.Banco = chequebaixa::BancoDaConta(ds->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->AsLargeInt());
        cheque.ContaCorrente = conta;
        cheque.NumCheque = ds->FieldByName(QStringLiteral("NUMCHEQUE"))->AsString().trimmed();
        if (local) {
            cheque.Estado = local->Estado;
            cheque.SetMunicipio(local->Municipio);
        }
        cheque.Indice = ds->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed();
        cheque.SetPkCheque(ds->FieldByName(QStringLiteral("PK_CHEQUE"))->AsLargeInt());
        cheque.AdicionaCheque();
    }
    cheque.Primeiro();
    if (AntesDeImprimir)
        AntesDeImprimir(cheque);
    chequebaixa::ImprimeCopia(cheque);
    dbg->SelectAllRows(false);
}
