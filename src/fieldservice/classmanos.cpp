/*
 * Handles service orders on the manOS table. Small helpers in the classmanos namespace test fields
 * for blanks and format values for the printed form. TClassManOS defines the entity and creates
 * the item and attendance entities with its data set as their master. ValidField checks required
 * fields, with rules relaxed by GrupoOS, OrigemChamado and GeradaPelaEntrada. GeraOS,
 * CadastraQuestionario and the lookups use their own short-lived queries. ExcluiOS stages a
 * deletion in a data set kept in m_pendentes until AplicaAlteracoes applies it. ImprimeOS reads
 * the contract and the equipment's preventive items and writes them at fixed positions on one
 * page.
 */
#include "classmanos.h"

#include "config.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprintertext.h"
#include "mascaratexto.h"
#include "runtimesession.h"

#include <memory>
#include <optional>

namespace classmanos {

bool Vazio(TKxField* campo)
{
    // A field holding only spaces counts as empty, just like a null one.
    return campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

bool DataVazia(TKxField* campo)
{
    // "  /  /    " is the text of a date field with nothing typed into its mask, so it also counts
    // as empty.
    return campo->IsNull() || campo->AsString().trimmed().isEmpty() ||
           campo->AsString() == QLatin1String("  /  /    ");
}

QString Texto(const TKxDataSet* q, const char* campo)
{
    // A null or empty data set, a missing field and a null value all give an empty string, so the
    // form prints blanks instead of failing.
    if (!q || q->IsEmpty())
        return QString();
    TKxField* field = q->FindField(QString::fromLatin1(campo));
    return field && !field->IsNull() ? field->AsString().trimmed() : QString();
}

// A meter reading as the form prints it: no trailing zeros, comma decimals.
QString Leitura(TKxField* campo)
{
    // A null reading prints as "0".
    if (campo->IsNull())
        return QStringLiteral("0");
    // Trailing zeros are cut only when a decimal point exists. So "100" stays "100", while
    // "12.500" becomes "12,5" and "3.000" becomes "3".
    QString texto = campo->AsBCD().ToString();
    if (texto.contains(QLatin1Char('.'))) {
        while (texto.endsWith(QLatin1Char('0')))
            texto.chop(1);
        if (texto.endsWith(QLatin1Char('.')))
            texto.chop(1);
    }
    return texto.replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace classmanos


void TClassManOS::DefineEntity()
{
    SetTableName(QStringLiteral("manOS"));
    SetKeyField(QStringLiteral("PK_OS"));
    SetRefreshCache(true);
    // The child entities are created after the table is set, and both are bound to this entity's
    // data set as their master.
    m_item = TEntidadeCustom::Create<TClassManOSItem>(this);
    m_item->SetMasterTable(DataSet());
    m_atend = TEntidadeCustom::Create<TClassManOSAtend>(this);
    m_atend->SetMasterTable(DataSet());
}

void TClassManOS::Cleanup()
{
    // Staged data sets are dropped from the list and m_atual is cleared along with them; then the
    // children are released.
    m_pendentes.clear();
    m_atual = nullptr;
    m_item.reset();
    m_atend.reset();
}

TClassManOSItem* TClassManOS::Item()
{
    // EnsureDefined runs before m_item is read, because only DefineEntity fills m_item.
    EnsureDefined();
    return m_item.get();
}

TClassManOSAtend* TClassManOS::Atend()
{
    EnsureDefined();
    return m_atend.get();
}

void TClassManOS::ValidField(const QString& fieldName, bool allFields)
{
    // The base checks run first, and the checks below add their errors to the same list.
    TEntidadeCustom::ValidField(fieldName, allFields);
    const QString nome = fieldName.toUpper();
    // A check runs when all fields are validated, or when the named field is the one being
    // checked; the comparison uses the upper-cased name.
    auto verifica = [&](const char* campo) { return allFields || nome == QLatin1String(campo); };
    auto campo = [&](const char* nomeCampo) { return ValidQryField(QString::fromLatin1(nomeCampo)); };
    auto erro = [&](const QString& mensagem, const char* nomeCampo) {
        AddError(mensagem, QString::fromLatin1(nomeCampo));
    };
    // Internal orders need no client and no service place. The match is exact, so "Interna" does
    // not count as internal.
    const bool interna = GrupoOS == QLatin1String("INTERNA");

    if (verifica("OSINTERNAEXTERNA") && classmanos::Vazio(campo("OSINTERNAEXTERNA")))
        erro(QStringLiteral("Obrigatório informar o campo \"Grupo da O.S.\""), "OSINTERNAEXTERNA");
    if (verifica("TIPOOS") && classmanos::Vazio(campo("TIPOOS")))
        erro(QStringLiteral("Obrigatório informar o campo \"Tipo Ordem de Serviço\""), "TIPOOS");
    // The questionnaire is required only when the TipoOSEntradaSaidaTrocaEquip setting is on and
    // the order is not being entered as a technical call.
    if (verifica("FK_QUESTIONARIO") && !OrigemChamado &&
        GetConfigGeral()->IsSet(QStringLiteral("TipoOSEntradaSaidaTrocaEquip")) && classmanos::Vazio(campo("FK_QUESTIONARIO")))
        erro(QStringLiteral("Obrigatório informar o campo \"Questionário da O.S.\", para os serviços de "
                            "\"Entrada/Saída/Troca\" de Equipamento\" !"),
             "FK_QUESTIONARIO");
    if (verifica("PK_OS")) {
        TKxField* chave = campo("PK_OS");
        // A key of 0 or below fails just like a null one.
        if (chave->IsNull() || chave->AsLargeInt() <= 0)
            erro(QStringLiteral("Obrigatório informar o campo \"Número da Ordem de Serviço\""), "PK_OS");
    }
    if (verifica("DATAABERTURA") && classmanos::DataVazia(campo("DATAABERTURA")))
        erro(QStringLiteral("Obrigatório informar o campo \"Data de Abertura\""), "DATAABERTURA");
    if (verifica("HORAABERTURA")) {
        // A time that is filled but reads "00:00" is refused as invalid.
        TKxField* hora = campo("HORAABERTURA");
        if (classmanos::Vazio(hora))
            erro(QStringLiteral("Obrigatório informar o campo \"Data de Abertura\""), "HORAABERTURA");
        else if (hora->AsString().trimmed() == QLatin1String("00:00"))
            erro(QStringLiteral("Hora de Abertura Inválida !"), "HORAABERTURA");
    }
    if (verifica("FK_CLIFOR") && !interna) {
        TKxField* cliente = campo("FK_CLIFOR");
        if (cliente->IsNull() || cliente->AsLargeInt() <= 0)
            erro(QStringLiteral("Obrigatório informar o campo \"Cliente\""), "FK_CLIFOR");
    }
    if (verifica("FK_EQUIPAMENTO") && classmanos::Vazio(campo("FK_EQUIPAMENTO")))
        erro(QStringLiteral("Obrigatório informar o campo \"Equipamento\""), "FK_EQUIPAMENTO");
    // Orders from an equipment return need no requester, technician or service place. Orders
    // entered as technical calls also skip the technician.
    if (verifica("SOLICITANTE") && !GeradaPelaEntrada && classmanos::Vazio(campo("SOLICITANTE")))
        erro(QStringLiteral("Obrigatório informar o campo \"Solicitante\""), "SOLICITANTE");
    if (verifica("FK_TECNICO") && !GeradaPelaEntrada && !OrigemChamado) {
        TKxField* tecnico = campo("FK_TECNICO");
        if (tecnico->IsNull() || tecnico->AsLargeInt() <= 0)
            erro(QStringLiteral("Obrigatório informar o campo \"Técnico\""), "FK_TECNICO");
    }
    if (verifica("LOCALSERVICO") && !GeradaPelaEntrada && !interna && classmanos::Vazio(campo("LOCALSERVICO")))
        erro(QStringLiteral("Obrigatório informar o campo \"Local de Serviço\""), "LOCALSERVICO");
}

qint64 TClassManOS::GeraOS(const TNovaOS& d)
{
    try {
        // The filter PK_OS = -1 opens the MANOS layout with no rows, so Append starts a blank
        // order.
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM MANOS WHERE PK_OS = -1")));
        q->SetConnection(Connection());
        q->SetRefreshCache(true);
        q->Open();
        q->Append();
        auto poe = [&](const char* campo, const QVariant& valor) {
            q->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
        };
        // Keys of 0 or below become a null QVariant, so the foreign key stays null.
        auto chave = [](qint64 valor) { return valor > 0 ? QVariant(valor) : QVariant(); };
        poe("TIPOOS", d.Tipo);
        poe("FK_EMPRESAS", chave(d.Empresa));
        poe("FK_CLIFOR", chave(d.Cliente));
        poe("FK_CONTRATOSERVICO", chave(d.Contrato));
        poe("FK_TECNICO", chave(d.Tecnico));
        // Text values are written as given, so an empty string is stored as empty, not null.
        poe("FK_EQUIPAMENTO", d.Equipamento);
        poe("LOCALSERVICO", d.LocalServico);
        poe("DATAABERTURA", d.DataAbertura);
        poe("HORAABERTURA", d.HoraAbertura);
        q->FieldByName(QStringLiteral("QTDECONTROLE"))->SetAsBCD(d.QtdeControle);
        poe("OSINTERNAEXTERNA", d.Grupo);
        poe("CONTATO", d.Contato);
        poe("FONECONTATO", d.FoneContato);
        poe("RAMALCONTATO", d.RamalContato);
        poe("DESCRICAODEFEITO", d.Defeito);
        poe("OBSERVACAO", d.Observacao);
        poe("FK_QUESTIONARIO", chave(d.Questionario));
        q->Post();
        // The key is taken after Post, and it is answered only once ApplyChanges succeeds.
        const qint64 os = q->FieldByName(QStringLiteral("PK_OS"))->AsLargeInt();
        q->ApplyChanges(false);
        return os;
    } catch (const EKxError& erro) {
        // The query is freed by its unique_ptr as the exception leaves, so only the message needs
        // wrapping.
        throw EKxError(QStringLiteral("-Erro na gravação de uma nova Ordem de Serviço (O.S.) !\r\n>> ") +
                       erro.Message());
    }
}

bool TClassManOS::ValidaAlteracao()
{
    // This throws instead of returning false, so any call that returns at all returns true.
    if (!classmanos::DataVazia(ValidQryField(QStringLiteral("DATAFECHAMENTO"))))
        throw EKxError(QStringLiteral("-Alteração em OS não permitida!\r\nFechamento já foi realizado !"));
    return true;
}

bool TClassManOS::ValidaExclusao(qint64 os)
{
    Q_UNUSED(os);
    // The os argument is not read; the check looks at the current row of the validation data set.
    if (!classmanos::DataVazia(ValidQryField(QStringLiteral("DATAFECHAMENTO"))))
        throw EKxError(
            QStringLiteral("-Exclusão não permitida!\r\nO Fechamento desta Ordem de Serviço já foi realizado !"));
    return true;
}

bool TClassManOS::ExcluiOS(qint64 os)
{
    TKxDataSet* q = NewDataSet(QStringLiteral("SELECT * FROM MANOS WHERE PK_OS = :PK_OS"));
    // The name carries the order key, as in "qExcluiOS15".
    q->Name = QStringLiteral("qExcluiOS%1").arg(os);
    q->SetParamByName(QStringLiteral("PK_OS"), os);
    try {
        q->Open();
        if (q->IsEmpty())
            throw EKxError(QStringLiteral("-Ordem de Serviço não encontrada para exclusão !"));
        if (!classmanos::DataVazia(q->FieldByName(QStringLiteral("DATAFECHAMENTO"))))
            throw EKxError(QStringLiteral("-Exclusão não permitida ! Ordem de Serviço \"%1\"\r\n com fechamento "
                                          "realizado !")
                               .arg(os));
        q->First();
        // Rows are deleted until none are left, so every row the query returned is staged for
        // deletion.
        while (!q->IsEmpty())
            q->Delete();
    } catch (const EKxError& erro) {
        // Nothing of a refused deletion stays staged.
        delete q;
        throw EKxError(QStringLiteral("-Erro na exclusão da Ordem de Serviço !\r\n>> ") + erro.Message());
    }
    // On success the data set stays alive with its pending deletes. It is listed for
    // AplicaAlteracoes and kept as the current one.
    m_pendentes.append(q);
    m_atual = q;
    return true;
}

void TClassManOS::AplicaAlteracoes()
{
    QStringList erros;
    // Each data set is applied even when an earlier one failed, and the messages are joined with
    // line breaks into one error. The list keeps its entries afterwards; Cleanup is what empties
    // it.
    for (TKxDataSet* dataSet : std::as_const(m_pendentes)) {
        try {
            dataSet->ApplyChanges(false);
        } catch (const EKxError& erro) {
            erros << erro.Message();
        }
    }
    if (!erros.isEmpty())
        throw EKxError(erros.join(QLatin1String("\r\n")));
}

qint64 TClassManOS::OSChamadoAberta(const QString& equipamento)
{
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
        QStringLiteral("Select PK_Os from ManOS where fk_Equipamento = :FK_EQUIPAMENTO and chamadoTecnico = '1' and "
                       "DataFechamento is null")));
    q->SetConnection(Connection());
    q->SetParamByName(QStringLiteral("FK_EQUIPAMENTO"), equipamento);
    q->Open();
    // If the machine has several open calls, the first row returned is answered.
    return q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("PK_Os"))->AsLargeInt();
}

void TClassManOS::CadastraQuestionario(qint64 questionario, qint64 regra, const QString& descricao)
{
    try {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("Select * from allQuestionario where  pk_questionario = :PK_QUESTIONARIO")));
        q->SetConnection(Connection());
        q->SetRefreshCache(false);
        q->SetParamByName(QStringLiteral("PK_QUESTIONARIO"), questionario);
        q->Open();
        // An existing questionnaire is left unchanged, and nothing is written.
        if (!q->IsEmpty())
            return;
        q->Insert();
        q->FieldByName(QStringLiteral("Pk_Questionario"))->SetAsLargeInt(questionario);
        // The company comes from the running session, not from an argument.
        q->FieldByName(QStringLiteral("fk_Empresas"))->SetAsInteger(RunTimeSession()->GetERPInfo()->IdEmpresa);
        q->FieldByName(QStringLiteral("FK_RegraNegocio"))->SetAsLargeInt(regra);
        q->FieldByName(QStringLiteral("Descricao"))->SetAsString(descricao);
        q->Post();
        q->ApplyChanges(false);
    } catch (const EKxError&) {
        // The original error message is dropped and replaced by one naming the description.
        throw EKxError(QStringLiteral("-Não consegui cadastrar o questionário de ") + descricao);
    }
}

QString TClassManOS::NumeroContratoImpresso(const QString& numero)
{
    // "CTS000123" gives "000123" here and "CTS123" in the end; a number made only of zeros gives
    // "CTS".
    QString parte = numero.mid(3).trimmed();
    int zeros = 0;
    while (zeros < parte.size() && parte.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return QStringLiteral("CTS") + parte.mid(zeros);
}

void TClassManOS::ImprimeOS(TKxPrinterText& impressora, const QString& numeroOS, const QString& codigoCliente,
                            const QString& nomeCliente, const QString& defeito, const QString& nomeTecnico,
                            const QString& codigoEquipamento, const QString& descricaoEquipamento, qint64 contrato,
                            const QDate& dataAbertura)
{
    std::unique_ptr<TKxDataSet> entrega(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT CS.NUMERO,CS.ENDERECOENTREGA,CS.NUMEROENTREGA,CS.COMPLEMENTOENTREGA,CEPENTREGA, CS.FK_UF "
        "UFENTREGA,M.MUNICIPIO MUNICIPIOENTREGA,CS.PAGINAGUIA,CS.LINHAGUIA,CS.COLUNAGUIA, CS.LOCALENTREGA,CS.NUMERO "
        "NUMEROCONTRATO,CS.BAIRROENTREGA,CONTCF.NOME NOMECONTATO, CONTCF.FONE FONECONTATO,CS.PONTOREFERENCIA FROM "
        "FATCONTRATOSERVICO CS JOIN ALLMUNICIPIO M ON (M.PK_MUNICIPIO = CS.FK_MUNICIPIO) JOIN ALLCONTATOCLIFOR "
        "CONTCF ON (CONTCF.PK_CONTATOCLIFOR = CS.FK_CONTATOCLIFOR) WHERE CS.PK_CONTRATOSERVICO = "
        ":PK_CONTRATOSERVICO")));
    entrega->SetConnection(Connection());
    entrega->SetParamByName(QStringLiteral("PK_CONTRATOSERVICO"), contrato);
    // When the contract has no row, c is empty and every field printed from it comes out blank.
    entrega->Open();
    const TKxDataSet* c = entrega.get();

    // The page length is set before the page is started.
    impressora.SetLinhas(71);
    try {
        impressora.NovaPagina();
    } catch (const EKxError& erro) {
        // A failure to start the page is shown through Mensagem, and the rest of the page is still
        // written and printed.
        Mensagem(QStringLiteral("Falha na impressão !\r\nVerifique se o compartilhamento da impressora está ok\r\ne se "
                                "está conectada corretamente.\r\n>> ") +
                 erro.Message());
    }
    const TEstilosTexto nada;
    // These two writes carry no text; they only send styles to the printer.
    impressora.Escreve(0, 0, QString(), TEstilosTexto{etInicializacao});
    impressora.Escreve(0, 0, QString(), TEstilosTexto{etLinhas6, etFonteNormal});
    impressora.Escreve(4, 4, QStringLiteral("Orderm de Serviço de Manutenção"), nada);
    impressora.Escreve(4, 60, numeroOS + QStringLiteral("  DT.:") + dataAbertura.toString(QStringLiteral("dd/MM/yyyy")),
                       nada);
    impressora.Escreve(6, 10, codigoCliente + QStringLiteral(" - ") + nomeCliente, nada);
    impressora.Escreve(6, 60,
                       QStringLiteral("Guia - Pagina:") + classmanos::Texto(c, "PAGINAGUIA") + QStringLiteral("  Lin: ") +
                           classmanos::Texto(c, "LINHAGUIA") + QStringLiteral("  Col: ") + classmanos::Texto(c, "COLUNAGUIA"),
                       nada);
    impressora.Escreve(7, 12,
                       classmanos::Texto(c, "ENDERECOENTREGA") + QStringLiteral(", ") + classmanos::Texto(c, "NUMEROENTREGA") +
                           QLatin1Char(' ') + classmanos::Texto(c, "COMPLEMENTOENTREGA") + QLatin1Char(' ') +
                           classmanos::Texto(c, "BAIRROENTREGA"),
                       nada);
    impressora.Escreve(7, 67, classmanos::Texto(c, "MUNICIPIOENTREGA"), nada);
    impressora.Escreve(7, 91, classmanos::Texto(c, "UFENTREGA"), nada);
    impressora.Escreve(8, 17, classmanos::Texto(c, "PONTOREFERENCIA"), nada);
    impressora.Escreve(8, 8, classmanos::Texto(c, "NOMECONTATO"), nada);
    // The phone number is formatted by the mask before it is written.
    impressora.Escreve(8, 83, KxFormatMaskText(QStringLiteral("(99) 9999-9999;0;"), classmanos::Texto(c, "FONECONTATO")), nada);
    impressora.Escreve(9, 8, classmanos::Texto(c, "LOCALENTREGA"), nada);
    impressora.Escreve(11, 10, NumeroContratoImpresso(classmanos::Texto(c, "NUMEROCONTRATO")), nada);
    impressora.Escreve(11, 33, nomeTecnico, nada);
    impressora.Escreve(11, 70, codigoEquipamento, nada);
    impressora.Escreve(12, 60, descricaoEquipamento, nada);
    impressora.Escreve(12, 8, defeito, nada);

    std::unique_ptr<TKxDataSet> itens(TKxDataSet::CreateQuery(QStringLiteral(
        "SELECT P.DESCRICAORED,EIP.QTDEPROXIMATROCA,EIP.USARPOSICAOIMPRESSAO, "
        "EIP.LINHAPOSICAOIMPRESSAO,EIP.COLUNAPOSICAOIMPRESSAO FROM MANEQUIPAMENTOITEMPREV  EIP JOIN FATPRODUTO P ON "
        "(P.PK_PRODUTO = EIP.FK_PRODUTO)  WHERE EIP.FK_EQUIPAMENTO = :FK_EQUIPAMENTO")));
    itens->SetConnection(Connection());
    itens->SetParamByName(QStringLiteral("FK_EQUIPAMENTO"), codigoEquipamento);
    itens->Open();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Only items whose print-position flag is "1" are written, each at the line and column
        // stored on the item.
        if (itens->FieldByName(QStringLiteral("UsarPosicaoImpressao"))->AsString() != QLatin1String("1"))
            continue;
        impressora.Escreve(itens->FieldByName(QStringLiteral("LinhaPosicaoImpressao"))->AsInteger(),
                           itens->FieldByName(QStringLiteral("ColunaPosicaoImpressao"))->AsInteger(),
                           classmanos::Leitura(itens->FieldByName(QStringLiteral("QtdeProximaTroca"))), nada);
    }
    // Nothing reaches the printer until Imprime is called.
    impressora.Imprime();
}
