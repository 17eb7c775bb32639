#include "manlog.h"

#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "rateiotitulo.h"

#include <QStatusBar>
#include <QVBoxLayout>

TmanLog::TmanLog(QWidget* owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("manLog"));
    qOcorrencias = new TKxDataSet(this);
    qOcorrencias->Name = QStringLiteral("qOcorrencias");
    dsOcorrencias = new TKxDataSource(this);
    dsOcorrencias->SetDataSet(qOcorrencias);
    dsOcorrencias->AutoEdit = false;
    auto* layout = new QVBoxLayout(this);
    navegador = new TKxToolNavigator(this);
    navegador->setObjectName(QStringLiteral("navegador"));
    navegador->SetKxDataSet(qOcorrencias);
    for (int botao : {nbNovo, nbEditar, nbDeletar, nbDivider1, nbGravar, nbCancelar, nbDivider2})
        navegador->Buttons(botao)->setVisible(false);
    layout->addWidget(navegador);
    dbg = new TKxDbGrid(this);
    dbg->setObjectName(QStringLiteral("dbg"));
    dbg->SetDataSource(dsOcorrencias);
    dbg->setEnabled(true);
    layout->addWidget(dbg, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
}

TmanLog::~TmanLog() = default;

QString TmanLog::TextoDaGrade(const QString& texto)
{
    return texto.left(200).toUpper();
}

void TmanLog::CarregaOcorrencias()
{
    try {
        qOcorrencias->Close();
        const QString campoFK = TRateioTitulo::Identificador(CampoFK);
        const QString ocorrencia = TRateioTitulo::Identificador(TabelaOcorrencia);
        const QString situacao = TRateioTitulo::Identificador(TabelaSituacao);
        const QString campoSituacao = TRateioTitulo::Identificador(CampoSituacao);
        qOcorrencias->SetCommandText(
            QStringLiteral("SELECT ") + campoFK
            + QStringLiteral(", OCORR.FK_SITUACAO, OCORR.FK_USUARIOS, OCORR.DTOCORRENCIA, OCORR.HROCORRENCIA, "
                             "SIT.DESCRICAO, OCORR.DESCRICAO AS DESCRICAOOCORRENCIA, USU.NOME FROM ")
            + ocorrencia + QStringLiteral(" OCORR, ") + situacao
            + QStringLiteral(" SIT, WFCOOPERADOR USU WHERE (OCORR.FK_SITUACAO = SIT.") + campoSituacao
            + QStringLiteral(" AND OCORR.FK_USUARIOS = USU.PK_COOPERADOR) AND ") + campoFK
            + QStringLiteral(" = :PKTITULO ORDER BY DTOCORRENCIA, HROCORRENCIA DESC"));
        qOcorrencias->SetParamByName(QStringLiteral("PKTITULO"), PkTitulo);
        qOcorrencias->Open();
        dbg->Columns() = {
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DTOCORRENCIA"), QStringLiteral("Data"), 80),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("HROCORRENCIA"), QStringLiteral("Hora"), 60),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 180),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("DESCRICAOOCORRENCIA"), QStringLiteral("Situação"), 260),
            TKxDbGridColumn::SomenteLeitura(QStringLiteral("NOME"), QStringLiteral("Usuário"), 120)};
        // An Oracle server has no room for the situation's description.
        dbg->Columns()[2].Visible = TKxDataSet::Dialect != 30;
        dbg->ColumnsChanged();
        dbg->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn& column) {
            if (field && (column.FieldName == QLatin1String("DESCRICAO")
                          || column.FieldName == QLatin1String("DESCRICAOOCORRENCIA")))
                text = TextoDaGrade(field->AsString());
        };
        dbg->Rebind();
        StatusBar1->showMessage(QStringLiteral("  ") + QString::number(qOcorrencias->RecordCount())
                                + QStringLiteral(" ocorrência(s)"));
    } catch (const EKxAbort&) {
        throw;
    } catch (const std::exception& erro) {
        qOcorrencias->Close();
        Mensagem(QStringLiteral("Erro na busca das informações do histórico (log) !\r\n>> ")
                     + QString::fromUtf8(erro.what()),
                 0);
    }
}
