/*
 * Two pick-list dialogs built on TManSelecaoLista: one lists the delivery places of a client's
 * service contracts, and the other lists a party's addresses. Each wraps a query from
 * TManOSLocacao in an outer SELECT that fixes the column order, and binds that query's parameters
 * by name. The number passed after the titles matches the 0-based column handed back: 1 is
 * LOCALENTREGA and 5 is PK_ENDCLIFOR. Each static Executa runs its dialog modally and turns
 * anything but Accepted into an empty answer.
 */
#include "manconslocalservico.h"

#include "kxsql.h"
#include "manoslocacao.h"

#include <QDate>

// Both validity parameters get today's date and FK_CLIFOR gets the client key, for the inner query
// to filter on.
TmanConsLocalServico::TmanConsLocalServico(qint64 cliente, QWidget* parent)
    : TManSelecaoLista(parent, QStringLiteral("Consulta Local de Serviço"),
                       // Contract, place and validity come first; the place is handed back.
                       QStringLiteral("SELECT PK_CONTRATOSERVICO, LOCALENTREGA, DATAINICIOVALIDADE, DATAFINALVALIDADE "
                                      "FROM (") +
                           TManOSLocacao::SqlLocaisServico() + QStringLiteral(") L"),
                       {{QStringLiteral("PDATAINICIOVALIDADE"), QDate::currentDate()},
                        {QStringLiteral("PDATAFINALVALIDADE"), QDate::currentDate()},
                        {QStringLiteral("FK_CLIFOR"), cliente}},
                       {QStringLiteral("Contrato"), QStringLiteral("Local Entrega"), QStringLiteral("Dt.Início Validade"),
                        QStringLiteral("Dt. Final Validade")},
                       1, QStringLiteral("Erro na consulta de local de serviço !"))
{
    setObjectName(QStringLiteral("manConsLocalServico"));
}

// A null Retorno means nothing was chosen and gives an empty string; otherwise the text is trimmed
// of surrounding blanks.
QString TmanConsLocalServico::LocalEntrega() const
{
    return Retorno().isNull() ? QString() : kxsql::Text(Retorno()).trimmed();
}

// The dialog exists only for this call; callers cannot tell a cancel from a chosen place whose
// text is empty.
QString TmanConsLocalServico::Executa(qint64 cliente, QWidget* parent)
{
    TmanConsLocalServico dialogo(cliente, parent);
    if (dialogo.exec() != QDialog::Accepted)
        return QString();
    return dialogo.LocalEntrega();
}

// Five titles for six columns: PK_ENDCLIFOR gets no title, and index 5 points the answer at it.
TmanConsEnderecosForn::TmanConsEnderecosForn(qint64 cliFor, QWidget* parent)
    : TManSelecaoLista(parent, QStringLiteral("Consulta Endereços Fornecedor"),
                       QStringLiteral("SELECT ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, PK_ENDCLIFOR FROM (") +
                           TManOSLocacao::SqlEnderecos() + QStringLiteral(") E"),
                       {{QStringLiteral("FK_CLIFOR"), cliFor}},
                       {QStringLiteral("Endereço"), QStringLiteral("Complemento"), QStringLiteral("Bairro"),
                        QStringLiteral("CEP"), QStringLiteral("UF")},
                       5, QStringLiteral("Erro na consulta dos endereços do fornecedor !"))
{
    setObjectName(QStringLiteral("manConsEnderecosForn"));
    // The key column is read, not shown.
}

qint64 TmanConsEnderecosForn::Endereco() const
{
    return kxsql::Key(Retorno());
}

// 0 on cancel, otherwise the key that kxsql::Key reads from the chosen row.
qint64 TmanConsEnderecosForn::Executa(qint64 cliFor, QWidget* parent)
{
    TmanConsEnderecosForn dialogo(cliFor, parent);
    if (dialogo.exec() != QDialog::Accepted)
        return 0;
    return dialogo.Endereco();
}
