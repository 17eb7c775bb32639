#include "manapropfinanrateio.h"

#include "apropfinandao.h"
#include "config.h"
#include "empresa.h"
#include "kxdatasource.h"
#include "finregistro.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "rateiotitulo.h"
#include "runtimesession.h"
#include "session.h"
#include "sqlcomando.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace manapropfinanrateio {

TKxDecimal Decimal(TKxField* field)
{
    return !field || field->IsNull() ? TKxDecimal() : field->AsBCD();
}

QVariant PrimeiroValor(const QString& sql, const QVariantMap& params)
{
    TSqlComando comando{sql, params};
    return comando.PrimeiroValor();
}

void Recusa(const QString& texto, QWidget* foco = nullptr)
{
    Mensagem(texto, 0);
    if (foco)
        foco->setFocus();
    throw EKxAbort();
}

}  // namespace manapropfinanrateio

TmanApropFinanRateio::TmanApropFinanRateio(QWidget* owner, TKxDataSet* dataSetPrincipal)
    : QWidget(owner)
    , m_principal(dataSetPrincipal)
{
    using namespace manapropfinanrateio;
    setObjectName(QStringLiteral("manApropFinanRateio"));
    qApropRateio = new TKxDataSet(this);
    qApropRateio->Name = QStringLiteral("qApropRateio");
    qApropRateio->SetRefreshCache(true);
    dsApropRateio = new TKxDataSource(this);
    dsApropRateio->SetDataSet(qApropRateio);
    dsApropRateio->AutoEdit = false;
    qApropRateio->AfterInsert = [this](TKxClientDataSet*) {
        if (TKxField* link = qApropRateio->FindField(CampoFK))
            link->SetAsLargeInt(PkTitulo);
        if (!TipoMovto.isEmpty())
            if (TKxField* tipo = qApropRateio->FindField(QStringLiteral("TIPOMOVTO")))
                tipo->SetAsString(TipoMovto);
    };
    qApropRateio->BeforePost = [this](TKxClientDataSet*) { ChecaLinhaNova(); };
    qApropRateio->AfterScroll = [this](TKxClientDataSet*) {
        if (!TFinRegistro::Editando(qApropRateio))
            edtPercentual->setText(CalculaPercentual(ValorTitulo));
    };
    qApropRateio->AfterPost = [this](TKxClientDataSet*) {
        m_somaLinhas = m_somaLinhas - m_valorAntesEdicao + ValorDaLinha();
        m_valorAntesEdicao = TKxDecimal();
    };

    auto* layout = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    ToolNavigatorFrame = new TKxToolNavigator(this);
    ToolNavigatorFrame->setObjectName(QStringLiteral("ToolNavigatorFrame"));
    barra->addWidget(ToolNavigatorFrame);
    PnlRateioApropriacao = new QWidget(this);
    PnlRateioApropriacao->setObjectName(QStringLiteral("PnlRateioApropriacao"));
    auto* apropLayout = new QHBoxLayout(PnlRateioApropriacao);
    SpeedButton1 = new QPushButton(QStringLiteral("Rateio por Apropriação"), PnlRateioApropriacao);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    apropLayout->addWidget(SpeedButton1);
    PnlRateioGeral = new QWidget(this);
    PnlRateioGeral->setObjectName(QStringLiteral("PnlRateioGeral"));
    auto* geralLayout = new QHBoxLayout(PnlRateioGeral);
    SpeedButton2 = new QPushButton(QStringLiteral("Rateio Centro de Custo"), PnlRateioGeral);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    geralLayout->addWidget(SpeedButton2);
    PnlRateioGeral->setVisible(false);
    spGerarRateio = new QPushButton(QStringLiteral("Gerar Rateio"), this);
    spGerarRateio->setObjectName(QStringLiteral("spGerarRateio"));
    spGerarRateio->setVisible(false);
    barra->addWidget(PnlRateioApropriacao);
    barra->addWidget(PnlRateioGeral);
    barra->addWidget(spGerarRateio);
    barra->addStretch(1);
    layout->addLayout(barra);

    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsApropRateio);
    layout->addWidget(dbg, 1);

    pnlEdit2 = new QWidget(this);
    pnlEdit2->setObjectName(QStringLiteral("pnlEdit2"));
    auto* grid = new QGridLayout(pnlEdit2);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(6, 24, 6, 6);
    auto mostra = [this](const char* nome, const QString& caption) {
        auto* e = new TKxEdit(pnlEdit2);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetCaption(caption);
        e->setReadOnly(true);
        return e;
    };
    edtValorTitulo = mostra("edtValorTitulo", QStringLiteral("Valor do Título"));
    edtDiferenca = mostra("edtDiferenca", QStringLiteral("Diferença"));
    edtPercRateio = mostra("edtPercRateio", QStringLiteral("% Rateio"));
    edtTotalGeral = mostra("edtTotalGeral", QStringLiteral("Total Geral Rateio"));
    edtPercentual = new TKxEdit(pnlEdit2);
    edtPercentual->setObjectName(QStringLiteral("edtPercentual"));
    edtPercentual->SetCaption(QStringLiteral("% Percentual"));
    edtPercentual->OnExit = [this](QWidget*) {
        if (!edtPercentualExit())
            throw EKxAbort();
    };
    FK_ApropFinan = new TKxLocateCode(pnlEdit2);
    FK_ApropFinan->setObjectName(QStringLiteral("FK_ApropFinan"));
    FK_ApropFinan->SetCaption(QStringLiteral("Apropriação"));
    FK_ApropFinan->LocateTable = QStringLiteral("FinApropFinan");
    FK_ApropFinan->SetLocateKeyField(QStringLiteral("PK_ApropFinan"));
    FK_ApropFinan->SetLocateSearchFields(QStringLiteral("Descricao"));
    FK_ApropFinan->SetLocateDisplayField(QStringLiteral("Descricao"));
    FK_ApropFinan->LocateListFields = QStringLiteral("Apelido");
    FK_ApropFinan->SetDataSource(dsApropRateio);
    FK_ApropFinan->SetDataField(QStringLiteral("FK_APROPFINAN"));
    FK_ApropFinan->OnEnter = [this](QWidget*) {
        if (TipoApropriacao == QLatin1String("D") || TipoApropriacao == QLatin1String("C"))
            FK_ApropFinan->SetLocateWhere(QStringLiteral("Tipo = '") + TipoApropriacao + QLatin1Char('\''));
    };
    FK_ApropFinan->OnExit = [this](QWidget* campo) {
        if (!VerificaDuplicidade(campo))
            throw EKxAbort();
    };
    FK_CentroCusto = new TKxLocateCode(pnlEdit2);
    FK_CentroCusto->setObjectName(QStringLiteral("FK_CentroCusto"));
    FK_CentroCusto->SetCaption(QStringLiteral("Centro Custo"));
    FK_CentroCusto->LocateTable = QStringLiteral("VIEWAPROP_EM_CCUSTO");
    FK_CentroCusto->SetLocateKeyField(QStringLiteral("PK_CENTROCUSTO"));
    FK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;APELIDO;PK_APROPFINAN"));
    FK_CentroCusto->SetLocateDisplayField(QStringLiteral("DESCRICAO_CUSTO"));
    FK_CentroCusto->LocateListFields = QStringLiteral("CODIGO");
    FK_CentroCusto->SetDataSource(dsApropRateio);
    FK_CentroCusto->SetDataField(QStringLiteral("FK_CENTROCUSTO"));
    FK_CentroCusto->OnEnter = [this](QWidget*) { FK_CentroCusto->SetLocateWhere(CondicaoCentroCusto()); };
    FK_CentroCusto->OnExit = [this](QWidget* campo) {
        if (!VerificaDuplicidade(campo))
            throw EKxAbort();
    };
    LocCliVinculado = new TKxLocateCode(pnlEdit2);
    LocCliVinculado->setObjectName(QStringLiteral("LocCliVinculado"));
    LocCliVinculado->SetCaption(QStringLiteral("Cliente"));
    LocCliVinculado->LocateTable = QStringLiteral("AllCliFor");
    LocCliVinculado->SetLocateKeyField(QStringLiteral("PK_CliFor"));
    LocCliVinculado->SetLocateSearchFields(QStringLiteral("Nome;NomeResumido;CPF"));
    LocCliVinculado->SetLocateDisplayField(QStringLiteral("Nome"));
    LocCliVinculado->SetDataSource(dsApropRateio);
    LocCliVinculado->OnExit = [this](QWidget* campo) {
        if (!VerificaDuplicidade(campo))
            throw EKxAbort();
    };
    ValorRateio = new TLabelDBEdit(pnlEdit2);
    ValorRateio->setObjectName(QStringLiteral("ValorRateio"));
    ValorRateio->SetCaption(QStringLiteral("Valor do Rateio"));
    ValorRateio->SetDataSource(dsApropRateio);
    ValorRateio->SetDataField(QStringLiteral("VALORRATEIO"));
    ValorRateio->OnExit = [this](QWidget*) {
        if (TFinRegistro::Editando(qApropRateio))
            edtPercentual->setText(CalculaPercentual(ValorTitulo));
    };
    LabelDBEdit1 = new TLabelDBEdit(pnlEdit2);
    LabelDBEdit1->setObjectName(QStringLiteral("LabelDBEdit1"));
    LabelDBEdit1->SetCaption(QStringLiteral("Observação"));
    LabelDBEdit1->SetDataSource(dsApropRateio);
    grid->addWidget(edtValorTitulo, 0, 0);
    grid->addWidget(edtDiferenca, 0, 1);
    grid->addWidget(edtPercentual, 0, 2);
    grid->addWidget(FK_ApropFinan, 1, 0, 1, 2);
    grid->addWidget(edtPercRateio, 1, 2);
    grid->addWidget(ValorRateio, 1, 3);
    grid->addWidget(edtTotalGeral, 0, 3);
    grid->addWidget(FK_CentroCusto, 2, 0, 1, 2);
    grid->addWidget(LocCliVinculado, 2, 2, 1, 2);
    grid->addWidget(LabelDBEdit1, 3, 0, 1, 4);
    layout->addWidget(pnlEdit2);
    pnlEdit2->setEnabled(false);

    ToolNavigatorFrame->SetKxDataSet(qApropRateio);
    ToolNavigatorFrame->ActionCommit = false;
    ToolNavigatorFrame->OnBeforeManagerRec = [this](int operation, bool& trap) { NavegadorAntes(operation, trap); };
    ToolNavigatorFrame->OnAfterManagerRec = [this](int operation, bool erroTrans) {
        NavegadorDepois(operation, erroTrans);
    };

    auto modelo = [this](bool geral) {
        try {
            if (!EscolheModelo)
                return;
            const qint64 rateio = EscolheModelo(geral);
            if (rateio > 0)
                PreencheDoModelo(rateio, geral);
        } catch (...) {
            KxShowError(std::current_exception());
        }
    };
    connect(SpeedButton1, &QPushButton::clicked, this, [modelo] { modelo(false); });
    connect(SpeedButton2, &QPushButton::clicked, this, [modelo] { modelo(true); });
    EscolheModelo = [this](bool geral) -> qint64 {
        TLookUpForm busca(this);
        QStringList sql{QStringLiteral("SELECT Descricao,fk_ApropFinan,PK_RateioCC FROM FATRATEIOCC")};
        if (!geral)
            sql << QStringLiteral("Where FK_ApropFinan = :PK_ApropFinan");
        busca.SetSQL(sql);
        if (!geral) {
            TKxSearchParam& aprop = busca.Parameters().ParamByName(QStringLiteral("PK_ApropFinan"));
            aprop.DataType = ftInteger;
            aprop.Value = InteiroDaLinha("FK_APROPFINAN");
        }
        busca.ReturnFromField = QStringLiteral("PK_RateioCC");
        busca.Execute();
        return busca.Cancelado ? 0 : busca.ValorSelecionado.trimmed().toLongLong();
    };

    // The session company's settings of the apportionment.
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    if (empresa->Active() && !empresa->IsEmpty()) {
        m_empresa = empresa->GetFieldAsInteger(TEmpresa::PK_Empresas);
        m_matriz = empresa->GetFieldAsInteger(TEmpresa::fk_matriz);
        const QVariant semAprop =
            PrimeiroValor(QStringLiteral("SELECT CentroCustoSemAprop FROM FinPreferencia WHERE Pk_Preferencia = :PREF"),
                          {{QStringLiteral("PREF"), empresa->GetFieldAsInteger(TEmpresa::fk_finPreferencia)}});
        m_centroCustoSemAprop = semAprop.toString().trimmed() == QLatin1String("1");
        const QVariant validar = PrimeiroValor(
            QStringLiteral("SELECT ValidarClienteCCusto FROM FatPreferencia WHERE Pk_Preferencia = :PREF"),
            {{QStringLiteral("PREF"), empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia)}});
        m_validarCliente = validar.toString().trimmed() == QLatin1String("1");
    }
    if (m_centroCustoSemAprop) {
        FK_CentroCusto->LocateTable = QStringLiteral("VIEW_CENTRO_CUSTO");
        FK_CentroCusto->SetLocateSearchFields(QStringLiteral("DESCRICAO_CUSTO;Apelido"));
    }
}

TmanApropFinanRateio::~TmanApropFinanRateio()
{
    try {
        if (TFinRegistro::Editando(qApropRateio))
            qApropRateio->Cancel();
        qApropRateio->Close();
    } catch (...) {
    }
}

void TmanApropFinanRateio::SetDataSetMestre(TKxDataSet* mestre)
{
    m_mestre = mestre;
    ToolNavigatorFrame->SetDataSetDBMestre(mestre);
}

TKxDecimal TmanApropFinanRateio::ValorDaLinha() const
{
    return manapropfinanrateio::Decimal(qApropRateio->FindField(QStringLiteral("VALORRATEIO")));
}

qint64 TmanApropFinanRateio::InteiroDaLinha(const char* campo) const
{
    if (!qApropRateio->Active() || qApropRateio->IsEmpty())
        return 0;
    TKxField* field = qApropRateio->FindField(QString::fromLatin1(campo));
    return !field || field->IsNull() ? 0 : field->AsLargeInt();
}

void TmanApropFinanRateio::CarregaRateio()
{
    try {
        const QString rateio = TRateioTitulo::Identificador(TabelaRateio);
        const QString titulo = TRateioTitulo::Identificador(TabelaTitulo);
        const QString campoFK = TRateioTitulo::Identificador(CampoFK);
        const QString campoPK = TRateioTitulo::Identificador(CampoPK);
        QString sql = QStringLiteral("SELECT rateio.* FROM ") + rateio + QStringLiteral(" rateio INNER JOIN ") + titulo
                      + QStringLiteral(" tit ON (rateio.") + campoFK + QStringLiteral(" = tit.") + campoPK
                      + QStringLiteral(") WHERE tit.") + campoPK + QStringLiteral(" = :PKTITULO");
        if (!TipoMovto.isEmpty())
            sql += QStringLiteral(" AND TIPOMOVTO = :TIPOMOVTO");
        edtValorTitulo->setText(FormatByMask(ValueMask(), ValorTitulo.ToDouble()));
        // The optional columns are bound again once the new table is open:
        // a binding left from the previous table would fail on this one.
        LabelDBEdit1->SetDataField(QString());
        LocCliVinculado->SetDataField(QString());
        qApropRateio->Close();
        qApropRateio->SetCommandText(sql);
        qApropRateio->SetParamByName(QStringLiteral("PKTITULO"), PkTitulo);
        if (!TipoMovto.isEmpty())
            qApropRateio->SetParamByName(QStringLiteral("TIPOMOVTO"), TipoMovto);
        qApropRateio->Open();
        LigaCamposOpcionais();
        AgrupaRateio();
        AtualizaTotais(ValorTitulo);
        const QString tabela = TabelaTitulo.toUpper();
        const bool modelos = tabela == QLatin1String("FINCPAG") || tabela == QLatin1String("FINMOVCTACORR")
                             || tabela == QLatin1String("FINCPAGAUTO");
        PnlRateioApropriacao->setVisible(modelos);
        PnlRateioGeral->setVisible(modelos && TConfig(TConfig::GeneralName).IsSet(QStringLiteral("UtilizaRateioGeral")));
    } catch (const EKxAbort&) {
        throw;
    } catch (const std::exception& erro) {
        Mensagem(QStringLiteral("Erro na busca das informações de rateio de apropriação no b.dados !\r\n>> ")
                     + QString::fromUtf8(erro.what()),
                 0);
    }
}

void TmanApropFinanRateio::LigaCamposOpcionais()
{
    // Not every apportionment table has a client or a note.
    const bool cliente = qApropRateio->FindField(QStringLiteral("FK_CLIENTE")) != nullptr;
    LocCliVinculado->setVisible(cliente);
    if (cliente && LocCliVinculado->DataField().isEmpty())
        LocCliVinculado->SetDataField(QStringLiteral("FK_CLIENTE"));
    const bool obs = qApropRateio->FindField(QStringLiteral("OBS")) != nullptr;
    LabelDBEdit1->setVisible(obs);
    if (obs && LabelDBEdit1->DataField().isEmpty())
        LabelDBEdit1->SetDataField(QStringLiteral("OBS"));

    dbg->Columns().clear();
    dbg->Columns() = {
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_APROPFINAN"), QStringLiteral("Aprop.Fin."), 70),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_APROPFINAN"), QStringLiteral("Apropriação Financeira"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("C.Custo"), 70),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("FK_CENTROCUSTO"), QStringLiteral("Centro de Custo"), 200),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORRATEIO"), QStringLiteral("% Perc."), 70),
        TKxDbGridColumn::SomenteLeitura(QStringLiteral("VALORRATEIO"), QStringLiteral("Valor Rateio"), 100)};
    dbg->ColumnsChanged();
    dbg->OnBeforeMask = [this](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
        if (!field)
            return;
        if (column.Title == QLatin1String("% Perc.")) {
            text = TRateioTitulo::Percentual(manapropfinanrateio::Decimal(field), ValorTitulo);
        } else if (column.Title == QLatin1String("Apropriação Financeira")) {
            text = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"),
                               {{QStringLiteral("K"), field->Value()}}}
                       .PrimeiroValor()
                       .toString();
        } else if (column.Title == QLatin1String("Centro de Custo")) {
            text = TSqlComando{QStringLiteral("SELECT DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K"),
                               {{QStringLiteral("K"), field->Value()}}}
                       .PrimeiroValor()
                       .toString();
        }
    };
    dbg->Rebind();
}

void TmanApropFinanRateio::AtualizaEdicao()
{
    const bool editando = TFinRegistro::Editando(qApropRateio);
    pnlEdit2->setEnabled(editando);
    dbg->setEnabled(!editando);
    if (editando && FK_ApropFinan->isEnabled())
        FK_ApropFinan->setFocus();
}

void TmanApropFinanRateio::AgrupaRateio()
{
    if (!qApropRateio->Active() || TFinRegistro::Editando(qApropRateio))
        return;
    m_resumo.clear();
    m_linhas.clear();
    m_somaLinhas = TKxDecimal();
    const TKxBookmark atual = qApropRateio->GetBookmark();
    qApropRateio->DisableControls();
    qApropRateio->First();
    while (!qApropRateio->Eof()) {
        const QPair<qint64, qint64> par(InteiroDaLinha("FK_APROPFINAN"), InteiroDaLinha("FK_CENTROCUSTO"));
        m_resumo[par] += ValorDaLinha();
        m_linhas.append({par.first, par.second, InteiroDaLinha("FK_CLIENTE")});
        m_somaLinhas += ValorDaLinha();
        qApropRateio->Next();
    }
    if (atual > 0 && qApropRateio->BookmarkValid(atual))
        qApropRateio->GotoBookmark(atual);
    else
        qApropRateio->First();
    qApropRateio->EnableControls();
    spGerarRateio->setEnabled(TFinRegistro::Editando(m_principal) && GeraRateioPadrao
                              && ValorTitulo.Sign() > 0);
}

TKxDecimal TmanApropFinanRateio::AtualizaTotais(const TKxDecimal& valorTitulo)
{
    TKxDecimal total;
    for (const TKxDecimal& valor : m_resumo)
        total += valor;
    // A title without apportionment counts as wholly apportioned.
    if (m_resumo.isEmpty())
        total = valorTitulo;
    total = RoundValue(total);
    m_totalRateio = total;
    m_diferenca = valorTitulo - total;
    const bool fracao = m_diferenca.Sign() > 0 && m_diferenca < TKxDecimal::FromInt(1);
    const QString mascara = fracao ? QStringLiteral("###,###,###0.000") : ValueMask();
    edtValorTitulo->setText(FormatByMask(ValueMask(), valorTitulo.ToDouble()));
    edtTotalGeral->setText(FormatByMask(mascara, total.ToDouble()));
    const TKxDecimal percentual = valorTitulo.IsZero()
                                      ? TKxDecimal()
                                      : (total * TKxDecimal::FromInt(100)).Dividido(valorTitulo, 6);
    edtPercRateio->setText(FormatByMask(ValueMask(), percentual.ToDouble()));
    edtDiferenca->setText(FormatByMask(mascara, m_diferenca.Sign() < 0 ? 0.0 : m_diferenca.ToDouble()));
    edtPercentual->setText(CalculaPercentual(valorTitulo));
    return total;
}

QString TmanApropFinanRateio::CalculaPercentual(const TKxDecimal& valorTitulo) const
{
    if (!qApropRateio->Active() || qApropRateio->IsEmpty())
        return TRateioTitulo::Percentual(TKxDecimal(), valorTitulo);
    return TRateioTitulo::Percentual(ValorDaLinha(), valorTitulo);
}

TKxDecimal TmanApropFinanRateio::ValorPercentual()
{
    if (edtPercentual->text().trimmed().isEmpty())
        edtPercentual->setText(QStringLiteral("0"));
    TKxDecimal percentual;
    if (!TKxDecimal::TryParse(edtPercentual->text().trimmed(), &percentual))
        throw EKxError(QStringLiteral("-Erro no campo \"Percentual de Rateio\" !\r\nInforme um valor para o percentual !"));
    return TRateioTitulo::ValorDoPercentual(ValorTitulo, percentual);
}

bool TmanApropFinanRateio::edtPercentualExit()
{
    const QString texto = edtPercentual->text().trimmed();
    if (texto.isEmpty())
        return true;
    TKxDecimal percentual;
    if (!TKxDecimal::TryParse(texto, &percentual)) {
        Mensagem(QStringLiteral("Percentual inválido !\r\n>> \"") + texto + QStringLiteral("\" não é um número válido."),
                 0);
    } else if (percentual > TKxDecimal::FromInt(100)) {
        Mensagem(QStringLiteral("Percentual de juros não poderá ultrapassar a 100% !"), 0);
        edtPercentual->setFocus();
        return false;
    }
    if (TFinRegistro::Editando(qApropRateio))
        qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ValorPercentual());
    return true;
}

QString TmanApropFinanRateio::CondicaoCentroCusto() const
{
    return TRateioTitulo::CondicaoCentroCusto(m_empresa, m_matriz,
                                              m_centroCustoSemAprop ? 0 : InteiroDaLinha("FK_APROPFINAN"));
}

bool TmanApropFinanRateio::VerificaDuplicidade(QWidget* campo)
{
    if (!qApropRateio->Active() || qApropRateio->State() != dsInsert)
        return true;
    const QPair<qint64, qint64> par(InteiroDaLinha("FK_APROPFINAN"), InteiroDaLinha("FK_CENTROCUSTO"));
    if (campo == FK_ApropFinan && !m_validarCliente) {
        if (m_resumo.contains(par)) {
            Mensagem(QStringLiteral("\"Apropriação\" já lançada no rateio deste Centro de Custo !"), 0);
            FK_ApropFinan->setFocus();
            return false;
        }
        if (ValorDaLinha().Sign() <= 0)
            edtPercentual->setText(QStringLiteral("0"));
    } else if (campo == FK_CentroCusto && !m_validarCliente && !m_centroCustoSemAprop) {
        if (m_resumo.contains(par)) {
            Mensagem(QStringLiteral("\"Centro de Custo\" já lançado neste rateio de Apropriação !"), 0);
            FK_CentroCusto->setFocus();
            return false;
        }
    } else if (campo == LocCliVinculado && m_validarCliente) {
        // With this preference the rows are unique by appropriation, cost
        // centre and client; the new row is compared with the posted ones.
        const qint64 cliente = InteiroDaLinha("FK_CLIENTE");
        const bool repetido = m_linhas.contains({par.first, par.second, cliente});
        if (repetido) {
            Mensagem(QStringLiteral("\"Cliente\" já lançado no rateio desta Apropriação e Centro de Custo !"), 0);
            LocCliVinculado->setFocus();
            return false;
        }
    }
    return true;
}

bool TmanApropFinanRateio::ValidaLinha()
{
    using namespace manapropfinanrateio;
    try {
        if (FK_ApropFinan->isEnabled() && InteiroDaLinha("FK_APROPFINAN") <= 0 && FK_ApropFinan->text().trimmed().isEmpty())
            Recusa(QStringLiteral("Obrigatório informar o campo \"Código de Apropriação Financeira\" !"), FK_ApropFinan);
        if (ValorDaLinha().Sign() <= 0)
            Recusa(QStringLiteral("Informe o Valor de Rateio !"), ValorRateio);
        if (InteiroDaLinha("FK_APROPFINAN") <= 0)
            Recusa(QStringLiteral("Apropriação não informada !"));
        AtualizaTotais(ValorTitulo);
        if (ValorDaLinha().Sign() <= 0)
            Recusa(QStringLiteral("Valor inválido p/ o rateio !"));
        const QString texto = edtPercentual->text().trimmed();
        if (!texto.isEmpty()) {
            TKxDecimal percentual;
            if (!TKxDecimal::TryParse(texto, &percentual))
                Mensagem(QStringLiteral("Percentual inválido !\r\n>> \"") + texto
                             + QStringLiteral("\" não é um número válido."),
                         0);
            else if (percentual > TKxDecimal::FromInt(100))
                Recusa(QStringLiteral("Percentual de juros não poderá ultrapassar a 100% !"), edtPercentual);
        }
        if (m_diferenca.Sign() < 0) {
            qApropRateio->Cancel();
            Recusa(TRateioTitulo::MensagemExcedido(m_totalRateio, ValorTitulo, ValueMask()));
        }
    } catch (const EKxAbort&) {
        return false;
    }
    return true;
}

void TmanApropFinanRateio::ChecaLinhaNova()
{
    // Every other row as posted plus this row's new value: an edited row is
    // held to the title's value as a new one is.
    if (qApropRateio->State() != dsInsert && qApropRateio->State() != dsEdit)
        return;
    const TKxDecimal candidato = m_somaLinhas - m_valorAntesEdicao + ValorDaLinha();
    if (candidato > ValorTitulo) {
        Mensagem(TRateioTitulo::MensagemExcedido(candidato, ValorTitulo), 0);
        throw EKxAbort();
    }
}

void TmanApropFinanRateio::NavegadorAntes(int operation, bool& trap)
{
    switch (operation) {
    case kxNavNovo:
        pnlEdit2->setEnabled(true);
        m_valorAntesEdicao = TKxDecimal();
        edtPercentual->setText(QStringLiteral("0"));
        break;
    case kxNavEditar:
        pnlEdit2->setEnabled(true);
        m_valorAntesEdicao = ValorDaLinha();
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = ValidaLinha();
        break;
    default:
        break;
    }
}

void TmanApropFinanRateio::NavegadorDepois(int operation, bool erroTrans)
{
    if (operation == kxNavNovo) {
        if (TKxField* valor = qApropRateio->FindField(QStringLiteral("VALORRATEIO")))
            valor->SetAsBCD(TKxDecimal());
    }
    if (operation == kxNavDeletar && erroTrans)
        MensagemErroExcluir();
    if (operation == kxNavCancelar)
        m_valorAntesEdicao = TKxDecimal();
    AgrupaRateio();
    AtualizaTotais(ValorTitulo);
    AtualizaEdicao();
}

void TmanApropFinanRateio::PreencheDoModelo(qint64 rateioCC, bool geral)
{
    const QString tabela = TabelaTitulo.toUpper();
    if (tabela != QLatin1String("FINCPAG") && tabela != QLatin1String("FINMOVCTACORR")
        && tabela != QLatin1String("FINCPAGAUTO"))
        return;
    std::unique_ptr<TKxDataSet> modelo = TApropFinanDAO::SqlRateioCentroCusto(rateioCC).CriaQuery();
    modelo->Open();
    QVector<TKxDecimal> percentuais;
    QVector<QPair<qint64, qint64>> pares;
    const qint64 digitada = InteiroDaLinha("FK_APROPFINAN");
    for (modelo->First(); !modelo->Eof(); modelo->Next()) {
        TKxField* perc = modelo->FieldByName(QStringLiteral("PERCRATEIO"));
        percentuais << (perc->IsNull() ? TKxDecimal() : perc->AsBCD());
        const qint64 aprop = geral && digitada > 0 ? digitada
                                                   : modelo->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt();
        pares << qMakePair(aprop, modelo->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsLargeInt());
    }
    const QVector<TKxDecimal> valores = TRateioTitulo::ValoresDoModelo(percentuais, ValorTitulo);
    if (TFinRegistro::Editando(qApropRateio))
        qApropRateio->Cancel();
    qApropRateio->Last();
    while (!qApropRateio->IsEmpty()) {
        qApropRateio->Last();
        qApropRateio->Delete();
    }
    m_somaLinhas = TKxDecimal();
    m_resumo.clear();
    for (int i = 0; i < valores.size(); ++i) {
        m_valorAntesEdicao = TKxDecimal();
        qApropRateio->Append();
        qApropRateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(pares[i].first);
        qApropRateio->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsLargeInt(pares[i].second);
        qApropRateio->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(valores[i]);
        qApropRateio->Post();
    }
    AgrupaRateio();
    AtualizaTotais(ValorTitulo);
}
