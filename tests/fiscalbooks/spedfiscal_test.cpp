#include "spedfiscal_fixture.h"
#include "kxsql.h"

#include "kxexception.h"
#include "kxmessagesink.h"
#include "spedfiscalhandle.h"
#include "spedfiscalleiaute.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace spedteste;

namespace {

// The March file of the fixture below, line by line, in three layouts. 2016
// (layout 010); 2020 (014) adds block B, CEST in 0200, CHV_DOCe in C113,
// VL_ABAT_NT in C170, the municipalities of D100 and register 1010; 2026
// (020) also COD_BARRA in 0220. Block E holds the ICMS assessment of the
// notes (Guia Prático, E110): debits of exits 18 + 36 + 6 + 18 = 78, credits
// of entries 12 + 126 + 54 (C190) + 3,54 + 12 (D190) = 207,54, so no ICMS is
// due and 129,54 of credit is carried; 9900 lists only the record types the
// file holds.
const char kEsperado[] = R"(
|0000|010|0|01032016|31032016|Kova Comércio Ltda|11222333000181||SP|110042490114|3550308|12345||A|0|
|0001|0|
|0005|Kova|01234567|Rua das Flores|10|Sala 2|Centro|1122223333|1133334444||
|0015|SP|110042490114|
|0100|Ana Contadora|11144477735|SP123456|||||||||ana@contab.com.br|3550308|
|0150|100|Cliente Ágil Ltda|1058|33000167000101|||3550308||Rua 100|1000||Centro|
|0150|200|Fornecedor Minas|1058|11444777000161||123456789110|3550308||Rua 200|2000||Centro|
|0150|500|José da Silva|1058||11144477735||3550308||Rua 500|5000||Centro|
|0150|400|Frete Ligeiro|1058|44555666000177||555|3550308||Rua 400|4000||Centro|
|0150|300|Transportes Rápido|01058|22333444000155||987654321|3550308||Rua 300|3000||Centro|
|0190|BD|Balde|
|0190|BR|Barra|
|0190|CJ|Conjunto|
|0190|CM|Centímetro|
|0190|CT|Cartela|
|0190|CX|Caixa|
|0190|DZ|Dúzia|
|0190|EMB|Embalagem|
|0190|FD|Fardo|
|0190|FL|Folha|
|0190|FR|Frasco|
|0190|G|Grama|
|0190|GL|Galão|
|0190|H|Hora|
|0190|KG|Quilograma|
|0190|KIT|Kit|
|0190|L|Litro|
|0190|LT|Lata|
|0190|M|Metro|
|0190|M2|Metro Quadrado|
|0190|M3|Metro Cúbico|
|0190|ML|Mililitro|
|0190|MM|Milímetro|
|0190|PC|Peça|
|0190|PCT|Pacote|
|0190|PR|Par|
|0190|RL|Rolo|
|0190|SC|Saco|
|0190|TON|Tonelada|
|0190|UN|Unidade|
|0200|P1|Caneta azul|||UN|00|84713019|||||
|0200|P2|Parafuso sextavado|||KG|01|84713019|||||
|0220|KG|1,000000|
|0220|UN|1,000000|
|0400|1|Venda|
|0400|2|Compra|
|0450|701|Mercadoria conferida   sem avarias|
|0460|501|Observação fiscal da nota 1001|
|0990|49|
|C001|0|
|C100|1|0|100|01|00|1|1001||05032016|05032016|330|1|0||300|0|0|||300|54|0|0|30|0|0|||
|C140|0|00||1001|2|330,00|
|C141|1|05042016|165,00|
|C141|2|05052016|165,00|
|C160|300|ABC1234|2|12,50|12,00||
|C170|1|P1||2,00000|UN|100,00||1|000|5102|1|100,00|18,00|18,00|0|0|0|0|50||100,00|10,00|10,00|01|0|0,65||0|0|01|0|3,00||0|0||
|C170|2|P2||0,00500|KG|200,00||1|100|5102|1|200,00|18,00|36,00|0|0|0|0|50||200,00|10,00|20,00|01|0|0,65||0|0|01|0|3,00||0|0||
|C172|0|0|0|
|C190|000|5102|18|110|100|18|0|0|0|10||
|C190|100|5102|18|220|200|36|0|0|0|20||
|C195|501|Observação fiscal da nota 1001|
|C100|1|0|500|55|00|2|2001|35160311222333000181550020000020011000020011|06032016|06032016|50|1|0||50|0|0|||50|6|0|0|0|0|0|||
|C190|000|6102|12|50|50|6|0|0|0|0||
|C100|1|0||55|04|2|2002|35160311222333000181550020000020021000020021|||||||||||||||||||||
|C100|1|0||55|05|2|2003|35160311222333000181550020000020031000020031|||||||||||||||||||||
|C100|1|0|500|55|00|2|2010|35160311222333000181550020000020101000020101|06032016|06032016|10|1|0||10|0|0|||0|0|0|0|0|0|0|||
|C190|000|6102|0|10|0|0|0|0|0|0||
|C100|1|0||55|02|2|2004|35160311222333000181550020000020041000020041|||||||||||||||||||||
|C100|0|1|200|55|00|3|7001|31160311444777000161550030000070011000070011|07032016|08032016|105|1|0||100|0|0|||100|12|0|0|5|0|0|||
|C110|701|Mercadoria conferida   sem avarias|
|C113|0|1|200|55|||7001|07032016|
|C170|1|P2||10,00000|KG|100,00||1|100|1102|2|100,00|12,00|12,00|0|0|0|0|00||100,00|10,00|5,00|01|0|0,65||0|0|01|0|3,00||0|0||
|C190|100|1102|12|105|100|12|0|0|0|5||
|C100|1|0|500|55|06|2|2020|35160311222333000181550020000020201000020201|06032016|06032016|18|1|0||0|0|0|||100|18|0|0|0|0|0|||
|C190|000|5102|18|18|100|18|0|0|0|0||
|C190|000|6102|12|18|0|0|0|0|0|0||
|C100|0|0|200|55|00|2|2030|35160311222333000181550020000020301000020301|12032016|12032016|1272,5|1|0||100|0|0|||1000|180|0|0|0|16,5|76|||
|C120|0|1601234567|16,50|76,00||
|C190|000|3101|18|70|700|126|0|0|0|0||
|C190|100|3102|18|30|300|54|0|0|0|0||
|C990|32|
|D001|0|
|D100|0|1|400|57|00|1||888|35160344555666000177570010000008881000008881|15032016|02042016|||150,5|0|1|150,5|150,5|15,54|0|||
|D190|000|1352|7|50,5|50,5|3,54|0||
|D190|000|1352|12|100|100|12|0||
|D990|5|
|E001|0|
|E100|01032016|31032016|
|E110|78,00|0|0|0|207,54|0|0|0|0|0|0|0|129,54|0|
|E500|0|01032016|31032016|
|E510|1102|00|105,00|100,00|5,00|
|E510|3101|00|70,00|0|0|
|E510|3102|00|30,00|0|0|
|E510|5102|50|330,00|300,00|30,00|
|E510|6102|50|110,00|0|0|
|E520|0|30,00|5,00|0|0|0|25,00|
|E990|11|
|G001|1|
|G990|2|
|H001|0|
|H005|31012016|66,00|01|
|H010|P1|UN|8,000|2,000000|16,00|0|||1.1.04|16,00|
|H010|P2|KG|0|0|0|0|||1.1.04|0|
|H010|P2|KG|4,000|12,500000|50,00|1|100||1.1.04|50,00|
|H990|6|
|K001|1|
|K990|2|
|1001|1|
|1990|2|
|9001|0|
|9900|0000|1|
|9900|0001|1|
|9900|0005|1|
|9900|0015|1|
|9900|0100|1|
|9900|0150|5|
|9900|0190|30|
|9900|0200|2|
|9900|0220|2|
|9900|0400|2|
|9900|0450|1|
|9900|0460|1|
|9900|0990|1|
|9900|C001|1|
|9900|C100|9|
|9900|C110|1|
|9900|C113|1|
|9900|C120|1|
|9900|C140|1|
|9900|C141|2|
|9900|C160|1|
|9900|C170|3|
|9900|C172|1|
|9900|C190|9|
|9900|C195|1|
|9900|C990|1|
|9900|D001|1|
|9900|D100|1|
|9900|D190|2|
|9900|D990|1|
|9900|E001|1|
|9900|E100|1|
|9900|E110|1|
|9900|E500|1|
|9900|E510|5|
|9900|E520|1|
|9900|E990|1|
|9900|G001|1|
|9900|G990|1|
|9900|H001|1|
|9900|H005|1|
|9900|H010|3|
|9900|H990|1|
|9900|K001|1|
|9900|K990|1|
|9900|1001|1|
|9900|1990|1|
|9900|9001|1|
|9900|9900|51|
|9900|9990|1|
|9900|9999|1|
|9990|54|
|9999|163|
)";

const char kEsperado2020[] = R"(
|0000|014|0|01032020|31032020|Kova Comércio Ltda|11222333000181||SP|110042490114|3550308|12345||A|0|
|0001|0|
|0005|Kova|01234567|Rua das Flores|10|Sala 2|Centro|1122223333|1133334444||
|0015|SP|110042490114|
|0100|Ana Contadora|11144477735|SP123456|||||||||ana@contab.com.br|3550308|
|0150|100|Cliente Ágil Ltda|1058|33000167000101|||3550308||Rua 100|1000||Centro|
|0150|200|Fornecedor Minas|1058|11444777000161||123456789110|3550308||Rua 200|2000||Centro|
|0150|500|José da Silva|1058||11144477735||3550308||Rua 500|5000||Centro|
|0150|400|Frete Ligeiro|1058|44555666000177||555|3550308||Rua 400|4000||Centro|
|0150|300|Transportes Rápido|01058|22333444000155||987654321|3550308||Rua 300|3000||Centro|
|0190|BD|Balde|
|0190|BR|Barra|
|0190|CJ|Conjunto|
|0190|CM|Centímetro|
|0190|CT|Cartela|
|0190|CX|Caixa|
|0190|DZ|Dúzia|
|0190|EMB|Embalagem|
|0190|FD|Fardo|
|0190|FL|Folha|
|0190|FR|Frasco|
|0190|G|Grama|
|0190|GL|Galão|
|0190|H|Hora|
|0190|KG|Quilograma|
|0190|KIT|Kit|
|0190|L|Litro|
|0190|LT|Lata|
|0190|M|Metro|
|0190|M2|Metro Quadrado|
|0190|M3|Metro Cúbico|
|0190|ML|Mililitro|
|0190|MM|Milímetro|
|0190|PC|Peça|
|0190|PCT|Pacote|
|0190|PR|Par|
|0190|RL|Rolo|
|0190|SC|Saco|
|0190|TON|Tonelada|
|0190|UN|Unidade|
|0200|P1|Caneta azul|||UN|00|84713019||||||
|0200|P2|Parafuso sextavado|||KG|01|84713019||||||
|0220|KG|1,000000|
|0220|UN|1,000000|
|0400|1|Venda|
|0400|2|Compra|
|0450|701|Mercadoria conferida   sem avarias|
|0460|501|Observação fiscal da nota 1001|
|0990|49|
|B001|1|
|B990|2|
|C001|0|
|C100|1|0|100|01|00|1|1001||05032020|05032020|330|1|0||300|0|0|||300|54|0|0|30|0|0|||
|C140|0|00||1001|2|330,00|
|C141|1|05042020|165,00|
|C141|2|05052020|165,00|
|C160|300|ABC1234|2|12,50|12,00||
|C170|1|P1||2,00000|UN|100,00||1|000|5102|1|100,00|18,00|18,00|0|0|0|0|50||100,00|10,00|10,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C170|2|P2||0,00500|KG|200,00||1|100|5102|1|200,00|18,00|36,00|0|0|0|0|50||200,00|10,00|20,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C172|0|0|0|
|C190|000|5102|18|110|100|18|0|0|0|10||
|C190|100|5102|18|220|200|36|0|0|0|20||
|C195|501|Observação fiscal da nota 1001|
|C100|1|0|500|55|00|2|2001|35160311222333000181550020000020011000020011|06032020|06032020|50|1|0||50|0|0|||50|6|0|0|0|0|0|||
|C190|000|6102|12|50|50|6|0|0|0|0||
|C100|1|0||55|04|2|2002|35160311222333000181550020000020021000020021|||||||||||||||||||||
|C100|1|0||55|05|2|2003|35160311222333000181550020000020031000020031|||||||||||||||||||||
|C100|1|0|500|55|00|2|2010|35160311222333000181550020000020101000020101|06032020|06032020|10|1|0||10|0|0|||0|0|0|0|0|0|0|||
|C190|000|6102|0|10|0|0|0|0|0|0||
|C100|1|0||55|02|2|2004|35160311222333000181550020000020041000020041|||||||||||||||||||||
|C100|0|1|200|55|00|3|7001|31160311444777000161550030000070011000070011|07032020|08032020|105|1|0||100|0|0|||100|12|0|0|5|0|0|||
|C110|701|Mercadoria conferida   sem avarias|
|C113|0|1|200|55|||7001|07032020|31160311444777000161550030000070011000070011|
|C170|1|P2||10,00000|KG|100,00||1|100|1102|2|100,00|12,00|12,00|0|0|0|0|00||100,00|10,00|5,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C190|100|1102|12|105|100|12|0|0|0|5||
|C100|1|0|500|55|06|2|2020|35160311222333000181550020000020201000020201|06032020|06032020|18|1|0||0|0|0|||100|18|0|0|0|0|0|||
|C190|000|5102|18|18|100|18|0|0|0|0||
|C190|000|6102|12|18|0|0|0|0|0|0||
|C100|0|0|200|55|00|2|2030|35160311222333000181550020000020301000020301|12032020|12032020|1272,5|1|0||100|0|0|||1000|180|0|0|0|16,5|76|||
|C120|0|1601234567|16,50|76,00||
|C190|000|3101|18|70|700|126|0|0|0|0||
|C190|100|3102|18|30|300|54|0|0|0|0||
|C990|32|
|D001|0|
|D100|0|1|400|57|00|1||888|35160344555666000177570010000008881000008881|15032020|02042020|||150,5|0|1|150,5|150,5|15,54|0|||||
|D190|000|1352|7|50,5|50,5|3,54|0||
|D190|000|1352|12|100|100|12|0||
|D990|5|
|E001|0|
|E100|01032020|31032020|
|E110|78,00|0|0|0|207,54|0|0|0|0|0|0|0|129,54|0|
|E500|0|01032020|31032020|
|E510|1102|00|105,00|100,00|5,00|
|E510|3101|00|70,00|0|0|
|E510|3102|00|30,00|0|0|
|E510|5102|50|330,00|300,00|30,00|
|E510|6102|50|110,00|0|0|
|E520|0|30,00|5,00|0|0|0|25,00|
|E990|11|
|G001|1|
|G990|2|
|H001|0|
|H005|31012020|66,00|01|
|H010|P1|UN|8,000|2,000000|16,00|0|||1.1.04|16,00|
|H010|P2|KG|0|0|0|0|||1.1.04|0|
|H010|P2|KG|4,000|12,500000|50,00|1|100||1.1.04|50,00|
|H990|6|
|K001|1|
|K990|2|
|1001|0|
|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|
|1990|3|
|9001|0|
|9900|0000|1|
|9900|0001|1|
|9900|0005|1|
|9900|0015|1|
|9900|0100|1|
|9900|0150|5|
|9900|0190|30|
|9900|0200|2|
|9900|0220|2|
|9900|0400|2|
|9900|0450|1|
|9900|0460|1|
|9900|0990|1|
|9900|B001|1|
|9900|B990|1|
|9900|C001|1|
|9900|C100|9|
|9900|C110|1|
|9900|C113|1|
|9900|C120|1|
|9900|C140|1|
|9900|C141|2|
|9900|C160|1|
|9900|C170|3|
|9900|C172|1|
|9900|C190|9|
|9900|C195|1|
|9900|C990|1|
|9900|D001|1|
|9900|D100|1|
|9900|D190|2|
|9900|D990|1|
|9900|E001|1|
|9900|E100|1|
|9900|E110|1|
|9900|E500|1|
|9900|E510|5|
|9900|E520|1|
|9900|E990|1|
|9900|G001|1|
|9900|G990|1|
|9900|H001|1|
|9900|H005|1|
|9900|H010|3|
|9900|H990|1|
|9900|K001|1|
|9900|K990|1|
|9900|1001|1|
|9900|1010|1|
|9900|1990|1|
|9900|9001|1|
|9900|9900|54|
|9900|9990|1|
|9900|9999|1|
|9990|57|
|9999|169|
)";

const char kEsperado2026[] = R"(
|0000|020|0|01032026|31032026|Kova Comércio Ltda|11222333000181||SP|110042490114|3550308|12345||A|0|
|0001|0|
|0005|Kova|01234567|Rua das Flores|10|Sala 2|Centro|1122223333|1133334444||
|0015|SP|110042490114|
|0100|Ana Contadora|11144477735|SP123456|||||||||ana@contab.com.br|3550308|
|0150|100|Cliente Ágil Ltda|1058|33000167000101|||3550308||Rua 100|1000||Centro|
|0150|200|Fornecedor Minas|1058|11444777000161||123456789110|3550308||Rua 200|2000||Centro|
|0150|500|José da Silva|1058||11144477735||3550308||Rua 500|5000||Centro|
|0150|400|Frete Ligeiro|1058|44555666000177||555|3550308||Rua 400|4000||Centro|
|0150|300|Transportes Rápido|01058|22333444000155||987654321|3550308||Rua 300|3000||Centro|
|0190|BD|Balde|
|0190|BR|Barra|
|0190|CJ|Conjunto|
|0190|CM|Centímetro|
|0190|CT|Cartela|
|0190|CX|Caixa|
|0190|DZ|Dúzia|
|0190|EMB|Embalagem|
|0190|FD|Fardo|
|0190|FL|Folha|
|0190|FR|Frasco|
|0190|G|Grama|
|0190|GL|Galão|
|0190|H|Hora|
|0190|KG|Quilograma|
|0190|KIT|Kit|
|0190|L|Litro|
|0190|LT|Lata|
|0190|M|Metro|
|0190|M2|Metro Quadrado|
|0190|M3|Metro Cúbico|
|0190|ML|Mililitro|
|0190|MM|Milímetro|
|0190|PC|Peça|
|0190|PCT|Pacote|
|0190|PR|Par|
|0190|RL|Rolo|
|0190|SC|Saco|
|0190|TON|Tonelada|
|0190|UN|Unidade|
|0200|P1|Caneta azul|||UN|00|84713019||||||
|0200|P2|Parafuso sextavado|||KG|01|84713019||||||
|0220|KG|1,000000||
|0220|UN|1,000000||
|0400|1|Venda|
|0400|2|Compra|
|0450|701|Mercadoria conferida   sem avarias|
|0460|501|Observação fiscal da nota 1001|
|0990|49|
|B001|1|
|B990|2|
|C001|0|
|C100|1|0|100|01|00|1|1001||05032026|05032026|330|1|0||300|0|0|||300|54|0|0|30|0|0|||
|C140|0|00||1001|2|330,00|
|C141|1|05042026|165,00|
|C141|2|05052026|165,00|
|C160|300|ABC1234|2|12,50|12,00||
|C170|1|P1||2,00000|UN|100,00||1|000|5102|1|100,00|18,00|18,00|0|0|0|0|50||100,00|10,00|10,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C170|2|P2||0,00500|KG|200,00||1|100|5102|1|200,00|18,00|36,00|0|0|0|0|50||200,00|10,00|20,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C172|0|0|0|
|C190|000|5102|18|110|100|18|0|0|0|10||
|C190|100|5102|18|220|200|36|0|0|0|20||
|C195|501|Observação fiscal da nota 1001|
|C100|1|0|500|55|00|2|2001|35160311222333000181550020000020011000020011|06032026|06032026|50|1|0||50|0|0|||50|6|0|0|0|0|0|||
|C190|000|6102|12|50|50|6|0|0|0|0||
|C100|1|0||55|04|2|2002|35160311222333000181550020000020021000020021|||||||||||||||||||||
|C100|1|0||55|05|2|2003|35160311222333000181550020000020031000020031|||||||||||||||||||||
|C100|1|0|500|55|00|2|2010|35160311222333000181550020000020101000020101|06032026|06032026|10|1|0||10|0|0|||0|0|0|0|0|0|0|||
|C190|000|6102|0|10|0|0|0|0|0|0||
|C100|1|0||55|02|2|2004|35160311222333000181550020000020041000020041|||||||||||||||||||||
|C100|0|1|200|55|00|3|7001|31160311444777000161550030000070011000070011|07032026|08032026|105|1|0||100|0|0|||100|12|0|0|5|0|0|||
|C110|701|Mercadoria conferida   sem avarias|
|C113|0|1|200|55|||7001|07032026|31160311444777000161550030000070011000070011|
|C170|1|P2||10,00000|KG|100,00||1|100|1102|2|100,00|12,00|12,00|0|0|0|0|00||100,00|10,00|5,00|01|0|0,65||0|0|01|0|3,00||0|0|||
|C190|100|1102|12|105|100|12|0|0|0|5||
|C100|1|0|500|55|06|2|2020|35160311222333000181550020000020201000020201|06032026|06032026|18|1|0||0|0|0|||100|18|0|0|0|0|0|||
|C190|000|5102|18|18|100|18|0|0|0|0||
|C190|000|6102|12|18|0|0|0|0|0|0||
|C100|0|0|200|55|00|2|2030|35160311222333000181550020000020301000020301|12032026|12032026|1272,5|1|0||100|0|0|||1000|180|0|0|0|16,5|76|||
|C120|0|1601234567|16,50|76,00||
|C190|000|3101|18|70|700|126|0|0|0|0||
|C190|100|3102|18|30|300|54|0|0|0|0||
|C990|32|
|D001|0|
|D100|0|1|400|57|00|1||888|35160344555666000177570010000008881000008881|15032026|02042026|||150,5|0|1|150,5|150,5|15,54|0|||||
|D190|000|1352|7|50,5|50,5|3,54|0||
|D190|000|1352|12|100|100|12|0||
|D990|5|
|E001|0|
|E100|01032026|31032026|
|E110|78,00|0|0|0|207,54|0|0|0|0|0|0|0|129,54|0|
|E500|0|01032026|31032026|
|E510|1102|00|105,00|100,00|5,00|
|E510|3101|00|70,00|0|0|
|E510|3102|00|30,00|0|0|
|E510|5102|50|330,00|300,00|30,00|
|E510|6102|50|110,00|0|0|
|E520|0|30,00|5,00|0|0|0|25,00|
|E990|11|
|G001|1|
|G990|2|
|H001|0|
|H005|31012026|66,00|01|
|H010|P1|UN|8,000|2,000000|16,00|0|||1.1.04|16,00|
|H010|P2|KG|0|0|0|0|||1.1.04|0|
|H010|P2|KG|4,000|12,500000|50,00|1|100||1.1.04|50,00|
|H990|6|
|K001|1|
|K990|2|
|1001|0|
|1010|N|N|N|N|N|N|N|N|N|N|N|N|N|
|1990|3|
|9001|0|
|9900|0000|1|
|9900|0001|1|
|9900|0005|1|
|9900|0015|1|
|9900|0100|1|
|9900|0150|5|
|9900|0190|30|
|9900|0200|2|
|9900|0220|2|
|9900|0400|2|
|9900|0450|1|
|9900|0460|1|
|9900|0990|1|
|9900|B001|1|
|9900|B990|1|
|9900|C001|1|
|9900|C100|9|
|9900|C110|1|
|9900|C113|1|
|9900|C120|1|
|9900|C140|1|
|9900|C141|2|
|9900|C160|1|
|9900|C170|3|
|9900|C172|1|
|9900|C190|9|
|9900|C195|1|
|9900|C990|1|
|9900|D001|1|
|9900|D100|1|
|9900|D190|2|
|9900|D990|1|
|9900|E001|1|
|9900|E100|1|
|9900|E110|1|
|9900|E500|1|
|9900|E510|5|
|9900|E520|1|
|9900|E990|1|
|9900|G001|1|
|9900|G990|1|
|9900|H001|1|
|9900|H005|1|
|9900|H010|3|
|9900|H990|1|
|9900|K001|1|
|9900|K990|1|
|9900|1001|1|
|9900|1010|1|
|9900|1990|1|
|9900|9001|1|
|9900|9900|54|
|9900|9990|1|
|9900|9999|1|
|9990|57|
|9999|169|
)";

} // namespace

// ---------------------------------------------------------------- formats

TEST(SpedFiscalFormatos, ValorOuZeroTornaZeroSoQuandoTodosOsDigitosSaoZero)
{
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"0,00", "0"},         {"0", "0"},         {"0,00000", "0"},        {"-0,00", "0"},
        {"0,00500", "0,00500"}, {"0,004500", "0,004500"}, {"10,00", "10,00"}, {"1000,5", "1000,5"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TSpedFiscalHandle::ValorOuZero(QString::fromLatin1(c.entrada)), QString::fromLatin1(c.saida))
            << c.entrada;
}

TEST(SpedFiscalFormatos, NumerosEmFormaCurtaFixaEArredondada)
{
    EXPECT_EQ(TSpedFiscalHandle::Curto(TKxDecimal(100050, 2)), QStringLiteral("1000,5"));
    EXPECT_EQ(TSpedFiscalHandle::Curto(TKxDecimal(10000, 2)), QStringLiteral("100"));
    EXPECT_EQ(TSpedFiscalHandle::Curto(TKxDecimal(0, 4)), QStringLiteral("0"));
    EXPECT_EQ(TSpedFiscalHandle::Fixo(TKxDecimal(100050, 2), 2), QStringLiteral("1000,50"));
    EXPECT_EQ(TSpedFiscalHandle::Fixo(TKxDecimal(2, 0), 5), QStringLiteral("2,00000"));
    EXPECT_EQ(TSpedFiscalHandle::Fixo(TKxDecimal(50, 4), 5), QStringLiteral("0,00500"));
    EXPECT_EQ(TSpedFiscalHandle::Arred2(TKxDecimal(26750, 4)), QStringLiteral("2,68"));
    EXPECT_EQ(TSpedFiscalHandle::Arred2(TKxDecimal(105000, 4)), QStringLiteral("10,5"));
}

TEST(SpedFiscalFormatos, LinhaCopiadaPerdeSoDecimaisZeradosCampoACampo)
{
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"|E110|10,00|0,00|50,0012|0,00500|", "|E110|10|0|50,0012|0,00500|"},
        {"|E111|SP000099|AJUSTE 0,00 TEXTO|1500,00|", "|E111|SP000099|AJUSTE 0,00 TEXTO|1500|"},
        {"|E116|000|-0,00|", "|E116|000|0|"},
        {"|E100|01032016|31032016|", "|E100|01032016|31032016|"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TSpedFiscalHandle::NormalizaLinhaCopiada(QString::fromLatin1(c.entrada)),
                  QString::fromLatin1(c.saida));
}

TEST(SpedFiscalFormatos, VersaoDoLeiautePeloAnoDoInicio)
{
    const struct {
        QDate inicio;
        const char* versao;
    } casos[] = {{QDate(2014, 1, 1), "008"}, {QDate(2015, 6, 1), "009"}, {QDate(2016, 12, 1), "010"},
                 {QDate(2013, 12, 1), ""},   {QDate(2017, 1, 1), "011"}, {QDate(2018, 5, 1), "012"},
                 {QDate(2019, 1, 1), "013"}, {QDate(2020, 3, 1), "014"}, {QDate(2021, 1, 1), "015"},
                 {QDate(2022, 1, 1), "016"}, {QDate(2023, 1, 1), "017"}, {QDate(2024, 1, 1), "018"},
                 {QDate(2025, 1, 1), "019"}, {QDate(2026, 12, 1), "020"}, {QDate(2027, 1, 1), ""}};
    for (const auto& c : casos)
        EXPECT_EQ(TSpedFiscalHandle::CodigoVersao(c.inicio), QString::fromLatin1(c.versao)) << c.inicio.year();
}

TEST(SpedFiscalFormatos, TabelaDeLeiautesConfereComOGuiaAnoAAno)
{
    // Every record the writer knows has, year by year, the fields the guide's
    // layout gives it, and none is written in a year whose layout lacks it.
    const QStringList registros{"0000", "0001", "0005", "0015", "0100", "0150", "0175", "0190", "0200", "0220",
                                "0400", "0450", "0460", "0990", "B001", "B990", "C001", "C100", "C110", "C113",
                                "C120", "C130", "C140", "C141", "C160", "C170", "C172", "C177", "C178", "C190",
                                "C195", "C300", "C320", "C321", "C350", "C370", "C400", "C405", "C410", "C420",
                                "C460", "C470", "C490", "C990", "D001", "D100", "D190", "D990", "E001", "E100",
                                "E110", "E116", "E500", "E510", "E520", "E530", "E990", "G001", "G990", "H001",
                                "H005", "H010", "H990", "K001", "K990", "1001", "1010", "1990", "9001", "9900",
                                "9990", "9999"};
    for (int ano = 2014; ano <= 2026; ++ano) {
        const QHash<QString, int> guia = CamposPorRegistro(ano);
        // A record absent from the year's table (block B before 2019, 1010
        // before 2017, C177 from 2019) is not written: 0 fields.
        for (const QString& r : registros)
            EXPECT_EQ(TSpedFiscalLeiaute::Campos(r, ano), guia.value(r)) << r.toStdString() << " " << ano;
    }
}

TEST(SpedFiscalFormatos, ApuracaoDoIcmsPelosRegistrosAnaliticos)
{
    // E110 of the Guia Prático: debits from exits (CFOP 5, 6, 7 and 1605),
    // credits from entries (CFOP 1, 2, 3 and 5605); the difference is the
    // balance due, or the credit carried to the next period.
    const struct {
        QStringList linhas;
        const char *debitos, *creditos, *apurado, *recolher, *credor;
        const char* anterior = "0";  // VL_SLD_CREDOR_ANT, the credit the month before carried
    } casos[] = {
        {{"|C190|000|5102|18|1000|1000|180|0|0|0|0||", "|C190|000|1102|12|1000|1000|120|0|0|0|0||"},
         "180", "120", "60", "60", "0"},
        {{"|C190|000|6102|12|100|100|12|0|0|0|0||", "|D190|000|1352|12|100|100|12|0||",
          "|C190|000|2102|7|100|100|7|0|0|0|0||"},
         "12", "19", "0", "0", "7"},
        {{"|C190|000|5605|0|10|10|10|0|0|0|0||", "|C190|000|1605|0|25,5|25,5|25,5|0|0|0|0||",
          "|C490|000|5102|18,00|100|100|18||", "|C320|000|5102|18|50,00|50,00|9,00|0,00||"},
         "52,5", "10", "42,5", "42,5", "0"},
        // ICMS summed unrounded on the notes is rounded once, on the total.
        {{"|C190|000|5102|18|1|1|0,333|0|0|0|0||", "|C190|000|5102|18|1|1|0,333|0|0|0|0||",
          "|C100|1|0|1|55|00|1|1||01012026|01012026|999|1|0||0|0|0|||0|999|0|0|0|0|0|||"},
         "0,67", "0", "0,67", "0,67", "0"},
        {{}, "0", "0", "0", "0", "0"},
        // The credit brought in counts with the credits: it lowers what is
        // due, and what it leaves over is carried again.
        {{"|C190|000|5102|18|1000|1000|180|0|0|0|0||", "|C190|000|1102|12|1000|1000|120|0|0|0|0||"},
         "180", "120", "10", "10", "0", "50"},
        {{"|C190|000|5102|18|1000|1000|180|0|0|0|0||", "|C190|000|1102|12|1000|1000|120|0|0|0|0||"},
         "180", "120", "0", "0", "0", "60"},
        {{"|C190|000|5102|18|1000|1000|180|0|0|0|0||", "|C190|000|1102|12|1000|1000|120|0|0|0|0||"},
         "180", "120", "0", "0", "40,01", "100,01"},
        {{}, "0", "0", "0", "0", "7,5", "7,5"},
    };
    int n = 0;
    for (const auto& c : casos) {
        ++n;
        TKxDecimal anterior;
        ASSERT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(c.anterior).replace(u',', u'.'), &anterior));
        const TSpedFiscalHandle::TApuracaoIcms a = TSpedFiscalHandle::ApuracaoIcms(c.linhas, anterior);
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.SaldoCredorAnterior), QString::fromLatin1(c.anterior)) << n;
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.Debitos), QString::fromLatin1(c.debitos)) << n;
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.Creditos), QString::fromLatin1(c.creditos)) << n;
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.SaldoApurado), QString::fromLatin1(c.apurado)) << n;
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.Recolher), QString::fromLatin1(c.recolher)) << n;
        EXPECT_EQ(TSpedFiscalHandle::Curto(a.SaldoCredor), QString::fromLatin1(c.credor)) << n;
    }
}

TEST(SpedFiscalFormatos, VencimentoDoIcmsNoDiaDoEstadoDoMesSeguinte)
{
    // The state's day of the month after the period; its last day when the
    // month is shorter or the state keeps none.
    const struct {
        QDate fim;
        int dia;
        QDate vencimento;
    } casos[] = {
        {QDate(2016, 3, 31), 0, QDate(2016, 4, 30)},   {QDate(2016, 3, 31), 20, QDate(2016, 4, 20)},
        {QDate(2016, 3, 31), 31, QDate(2016, 4, 30)},  {QDate(2016, 1, 31), 30, QDate(2016, 2, 29)},
        {QDate(2026, 12, 31), 10, QDate(2027, 1, 10)}, {QDate(2026, 3, 15), 1, QDate(2026, 4, 1)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TSpedFiscalHandle::VencimentoIcms(c.fim, c.dia), c.vencimento) << c.fim.toString().toStdString();
}

TEST(SpedFiscalFormatos, SaldoCredorATransportarLidoDoE110Escrito)
{
    EXPECT_EQ(TSpedFiscalHandle::SaldoCredorTransportar({"|E001|0|", "|E100|01032016|31032016|",
                                                         "|E110|78,00|0|0|0|207,54|0|0|0|0|0|0|0|129,54|0|"}),
              std::optional<TKxDecimal>(TKxDecimal(12954, 2)));
    EXPECT_EQ(TSpedFiscalHandle::SaldoCredorTransportar({"|E110|10|0|0|0|5|0|0|0|0|5|0|5|0|0|"}),
              std::optional<TKxDecimal>(TKxDecimal(0, 2)));
    EXPECT_FALSE(TSpedFiscalHandle::SaldoCredorTransportar({"|E001|1|", "|E990|2|"}).has_value());
    for (const char* ruim : {"|E110|1|0|0|0|0|0|0|0|0|0|0|0|-3,00|0|", "|E110|1|0|0|0|0|0|0|0|0|0|0|0|x|0|"}) {
        try {
            TSpedFiscalHandle::SaldoCredorTransportar({QString::fromLatin1(ruim)});
            ADD_FAILURE() << ruim;
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("-O saldo credor a transportar do registro E110")))
                << e.Message().toStdString();
        }
    }
}

TEST(SpedFiscalFormatos, DataDoInventarioUmOuDoisMesesAntesDoFim)
{
    EXPECT_EQ(TSpedFiscalHandle::DataInventarioDe(QDate(2016, 2, 29), false), QDate(2015, 12, 31));
    EXPECT_EQ(TSpedFiscalHandle::DataInventarioDe(QDate(2016, 2, 29), true), QDate(2016, 1, 31));
    EXPECT_EQ(TSpedFiscalHandle::DataInventarioDe(QDate(2016, 3, 31), false), QDate(2016, 1, 31));
    EXPECT_EQ(TSpedFiscalHandle::DataInventarioDe(QDate(2016, 3, 31), true), QDate(2016, 2, 29));
}

// ---------------------------------------------------------------- the month

namespace {

struct TNotaTeste {
    int Pk = 0;
    bool Entrada = false;
    const char* Numero = "";
    const char* Serie = "1";
    int CliFor = 100;
    int Endereco = 1000;
    int Operacao = 1;
    const char* Emissao = "2016-03-05";
    const char* Entrou = nullptr;  // entry or exit date
    int Status = 2;
    const char* Total = "0";
    const char* Produtos = "0";
    const char* IdNfe = nullptr;
    const char* EmissaoPropria = "0";
    const char* Retorno = nullptr;
    int Transp = 0;
    const char* BaseIcms = "0";
    const char* Icms = "0";
    const char* Ipi = "0";
    const char* Pis = "0";
    const char* Cofins = "0";
    const char* NumeroDi = nullptr;
};

struct TItemTeste {
    int Pk = 0;
    int Nota = 0;
    int Numero = 1;
    const char* Produto = "P1";
    const char* Cfop = "5.102";
    const char* Qtd = "1";
    const char* Bruto = "0";
    const char* Liquido = nullptr;  // the gross value when absent
    const char* Aliq = "18";
    const char* Base = "0";
    const char* Icms = "0";
    const char* BaseIpi = "0";
    const char* Ipi = "0";
    const char* Contabil = "0";
};

QString Q(const char* v)
{
    return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
}

} // namespace

class SpedFiscalBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[this](const QString& t, int) { m_textos << t; }, [] {}, [] {}});
        m_db.Execute({
            "UPDATE ALLMUNICIPIO SET CODIBGE = '35-50308' WHERE PK_MUNICIPIO = 1",
            "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', IE = '110.042.490.114', "
            "NOMEEMPRESA = 'Kova Comércio Ltda', NOMEREDUZIDO = 'Kova', FK_UF = 'SP', CCM = '12345', "
            "PERFILSPED = 'A', FK_ATIVIDADEEMPRESA = 1, CEP = '01234567', ENDERECO = 'Rua das Flores', "
            "NUMERO = '10', COMPLEMENTO = 'Sala 2', BAIRRO = 'Centro', TELEFONE = '1122223333', "
            "FAX = '1133334444', CONTADOR = 'Ana Contadora', CPFCONTADOR = '11144477735', "
            "CRCCONTADOR = 'SP123456', EMAILCONTADOR = 'ana@contab.com.br', FK_MUNICIPIO = 1 "
            "WHERE PK_EMPRESAS = 1",
            "UPDATE OR INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, DESCRICAO) VALUES ('00', 'Entrada') "
            "MATCHING (PK_SITTRIBIPI)",
            "UPDATE OR INSERT INTO SITTRIBIPI (PK_SITTRIBIPI, DESCRICAO) VALUES ('50', 'Saída') "
            "MATCHING (PK_SITTRIBIPI)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, CLIENTE) VALUES (100, 'Cliente Ágil Ltda', "
            "'33000167000101', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, FORNECEDOR) VALUES (200, 'Fornecedor Minas', "
            "'11444777000161', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, TRANSPORTADORA) VALUES (300, 'Transportes Rápido', "
            "'22333444000155', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, FORNECEDOR) VALUES (400, 'Frete Ligeiro', "
            "'44555666000177', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CPF, CLIENTE) VALUES (500, 'José da Silva', "
            "'111.444.777-35', '1')",
        });
        Endereco(1000, 100, "1", "ISENTO");
        Endereco(1001, 100, "0", "123");  // a second billing address of the same client
        Endereco(2000, 200, "1", "123.456.789-110");
        Endereco(3000, 300, "1", "987.654.321");
        Endereco(4000, 400, "1", "555");
        Endereco(5000, 500, "1", "999");
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('1', 'NF', '1', '1')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('2', 'NFE', '55', '2')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('3', 'NFE3', '55', '3')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) VALUES ('57', 'CTE', '57', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, "
            "COMPLIPI, COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
            "VALUES (1, 'Venda', '0', '0', '0', '0', '0', '0', '0', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, "
            "COMPLIPI, COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
            "VALUES (2, 'Compra', '0', '0', '0', '0', '0', '0', '0', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, "
            "COMPLIPI, COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
            "VALUES (3, 'Complemento ICMS', '0', '0', '1', '0', '0', '0', '0', '0', '0')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, "
            "COMPLIPI, COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
            "VALUES (4, 'Importação', '0', '0', '0', '0', '0', '0', '0', '0', '1')",
            "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO, SERVICO, CONHECIMENTOTRANSPORTE, COMPLICMS, "
            "COMPLIPI, COMPLDESPESA, COMPLFRETE, DEVOLUCAO, DEMONSTRACAO, NOTAIMPORTACAO) "
            "VALUES (5, 'Frete', '0', '1', '0', '0', '0', '0', '0', '0', '0')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, FK_SITTRIBUTARIA, PIS, COFINS, FK_SITTRIBPIS, "
            "FK_SITTRIBCOFINS) VALUES ('M1', 'TRIBUTADA', '000', 0, 0, '01', '01')",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO, FK_SITTRIBIPIENTRADA, "
            "FK_SITTRIBIPISAIDA) VALUES (1, '84713019', 'NCM', '00', '50')",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO) VALUES ('UN', 'Unidade') MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO) VALUES ('KG', 'Quilograma') MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, GRUPOINVENTARIO, "
            "PRODUTOSERVICO, CST1DIGITO, FK_CLASFISCAL, PRECOCUSTO) "
            "VALUES ('P1', 'Caneta azul', 'UN', 'UN', 6, 'P', '0', 1, 2.5)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, GRUPOINVENTARIO, "
            "PRODUTOSERVICO, CST1DIGITO, FK_CLASFISCAL, PRECOCUSTO) "
            "VALUES ('P2', 'Parafuso sextavado', 'KG', 'KG', 3, 'P', '1', 1, 10)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO, POSSEPRODUTO) "
            "VALUES (10, 'Loja', 1, '1', '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO, POSSEPRODUTO) "
            "VALUES (11, 'Depósito', 1, '1', '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, COMPOESALDOFISICO, POSSEPRODUTO) "
            "VALUES (12, 'Em poder de terceiros', 1, '0', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, FK_EMPRESA) "
            "VALUES (1, 'P1', 10, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, FK_EMPRESA) "
            "VALUES (2, 'P1', 11, 1)",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_LOCALESTOQUE, FK_EMPRESA) "
            "VALUES (3, 'P2', 10, 1)",
            // Balances at the end of January (the inventory date); the February one comes after it.
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (9001, 'P1', 10, '2016-01-10', 5)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (9002, 'P1', 11, '2016-01-05', 3)",
            "INSERT INTO FATSALDOPRODUTO (PK_SALDOPRODUTO, FK_PRODUTO, FK_LOCALESTOQUE, DATA, SALDO) "
            "VALUES (9003, 'P1', 10, '2016-02-10', 99)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (9001, 'P1', 1, 'CO', '2016-01-15', 2)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (9002, 'P1', 1, 'CO', '2016-02-15', 3)",
            "INSERT INTO FATPRECOMEDIO (PK_PRECOMEDIO, FK_PRODUTO, FK_EMPRESAS, TIPO, DATA, CUSTOMEDIOUNIT) "
            "VALUES (9003, 'P2', 1, 'CO', '2016-03-01', 12.5)",
        });
        // Four kilos of P2 sent to client 100 in January: goods at a third party.
        TNotaTeste remessa;
        remessa.Pk = 90;
        remessa.Numero = "900";
        remessa.Emissao = "2016-01-20";
        remessa.Entrou = "2016-01-20";
        Nota(remessa);
        m_db.Execute({"INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                      "QUANTSAIDA, FK_NOTAFISCAL) VALUES (9001, 12, 'P2', '2016-01-20', 4, 0, 90)"});

        // 1001: model 01 sale with a carrier, two instalments (and a cancelled one), a fiscal observation.
        TNotaTeste n1;
        n1.Pk = 1, n1.Numero = "1001", n1.Serie = "1", n1.Entrou = "2016-03-05", n1.Total = "330",
        n1.Produtos = "300", n1.Transp = 300, n1.BaseIcms = "300", n1.Icms = "54", n1.Ipi = "30";
        Nota(n1);
        Item({11, 1, 1, "P1", "5.102", "2", "100", nullptr, "18", "100", "18", "100", "10", "110"});
        Item({12, 1, 2, "P2", "5.102", "0.005", "200", nullptr, "18", "200", "36", "200", "20", "220"});
        m_db.Execute({
            "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, VALORPARCELA, DTVENCIMENTO) "
            "VALUES (1, 215, 1, 1, 165, '2016-04-05')",
            "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, VALORPARCELA, DTVENCIMENTO) "
            "VALUES (2, 215, 1, 1, 165, '2016-05-05')",
            "INSERT INTO FINCREC (PK_CREC, FK_ORIGEMDOC, FK_ORIGEMDOCID, FK_SITUACAO, VALORPARCELA, DTVENCIMENTO) "
            "VALUES (3, 215, 1, 3, 999, '2016-06-05')",
            "INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, MENSAGEM, OBS) "
            "VALUES (501, 1, 'Observação fiscal da nota 1001', '4')",
        });
        // 2001: NF-e to a person.
        TNotaTeste n2;
        n2.Pk = 2, n2.Numero = "2001", n2.Serie = "2", n2.CliFor = 500, n2.Endereco = 5000, n2.Total = "50",
        n2.Produtos = "50", n2.Entrou = "2016-03-06", n2.Emissao = "2016-03-06",
        n2.IdNfe = "35160311222333000181550020000020011000020011", n2.BaseIcms = "50", n2.Icms = "6";
        Nota(n2);
        Item({21, 2, 1, "P1", "6.102", "1", "50", nullptr, "12", "50", "6", "0", "0", "50"});
        // 2002: denied; 2003: in a voided range of its series; 2010: in a voided range of another series only.
        TNotaTeste n3 = n2;
        n3.Pk = 3, n3.Numero = "2002", n3.IdNfe = "35160311222333000181550020000020021000020021",
        n3.Retorno = "Rejeicao: Uso Denegado";
        Nota(n3);
        Item({31, 3, 1, "P1", "6.102", "1", "50", nullptr, "12", "50", "6", "0", "0", "50"});
        TNotaTeste n4 = n2;
        n4.Pk = 4, n4.Numero = "2003", n4.IdNfe = "35160311222333000181550020000020031000020031";
        Nota(n4);
        TNotaTeste n5 = n2;
        n5.Pk = 5, n5.Numero = "2010", n5.IdNfe = "35160311222333000181550020000020101000020101", n5.Total = "10",
        n5.Produtos = "10", n5.BaseIcms = "0", n5.Icms = "0";
        Nota(n5);
        Item({51, 5, 1, "P1", "6.102", "1", "10", nullptr, "0", "0", "0", "0", "0", "10"});
        m_db.Execute({
            "INSERT INTO INUTILIZACAONFE (PK_INUTILIZACAO, ANO, MODELO, SERIE, NUMEROINI, NUMEROFIN, DATA) "
            "VALUES (1, '16', '55', '2', '2003', '2003', '2016-03-10 10:00:00')",
            "INSERT INTO INUTILIZACAONFE (PK_INUTILIZACAO, ANO, MODELO, SERIE, NUMEROINI, NUMEROFIN, DATA) "
            "VALUES (2, '16', '55', '3', '2005', '2015', '2016-03-10 10:00:00')",
        });
        // 2004: cancelled.
        TNotaTeste n6 = n2;
        n6.Pk = 6, n6.Numero = "2004", n6.Status = 4, n6.IdNfe = "35160311222333000181550020000020041000020041";
        Nota(n6);
        // 7001: bought from a supplier, with a free message (a "|" in it).
        TNotaTeste n7;
        n7.Pk = 7, n7.Entrada = true, n7.Numero = "7001", n7.Serie = "3", n7.CliFor = 200, n7.Endereco = 2000,
        n7.Operacao = 2, n7.Emissao = "2016-03-07", n7.Entrou = "2016-03-08", n7.Total = "105", n7.Produtos = "100",
        n7.IdNfe = "31160311444777000161550030000070011000070011", n7.BaseIcms = "100", n7.Icms = "12", n7.Ipi = "5";
        Nota(n7);
        Item({71, 7, 1, "P2", "1.102", "10", "100", nullptr, "12", "100", "12", "100", "5", "105"});
        m_db.Execute({"INSERT INTO PEDIDONOTAMENSAGEM (PK_PEDIDONOTAMENSAGEM, FK_PEDIDONOTA, MENSAGEM, OBS, "
                      "FK_MENSPADRAO) VALUES (701, 7, 'Mercadoria conferida | sem avarias', '0', NULL)"});
        // 2020: ICMS complement with two extra natures.
        TNotaTeste n8 = n2;
        n8.Pk = 8, n8.Numero = "2020", n8.Operacao = 3, n8.Total = "18", n8.Produtos = "0",
        n8.IdNfe = "35160311222333000181550020000020201000020201", n8.BaseIcms = "100", n8.Icms = "18";
        Nota(n8);
        m_db.Execute({
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "ALIQICMS, BASEICMS, VLRICMS, BASESUBST, VLRSUBST, BASEREDICMS, VLRIPI) "
            "VALUES (81, 8, 'M1', '5.102', 18, 100, 18, 0, 0, 0, 0)",
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "ALIQICMS, BASEICMS, VLRICMS, BASESUBST, VLRSUBST, BASEREDICMS, VLRIPI) "
            "VALUES (82, 8, 'M1', '6.102', 12, 0, 0, 0, 0, 0, 0)",
        });
        // 2030: own import note; the note's ICMS is shared by the items' liquid totals (30 and 70).
        TNotaTeste n9;
        n9.Pk = 9, n9.Entrada = true, n9.Numero = "2030", n9.Serie = "2", n9.CliFor = 200, n9.Endereco = 2000,
        n9.Operacao = 4, n9.Emissao = "2016-03-12", n9.Entrou = "2016-03-12", n9.Total = "1272.5",
        n9.Produtos = "100", n9.EmissaoPropria = "1", n9.IdNfe = "35160311222333000181550020000020301000020301",
        n9.BaseIcms = "1000", n9.Icms = "180", n9.Pis = "16.5", n9.Cofins = "76", n9.NumeroDi = "16/0123456-7";
        Nota(n9);
        Item({91, 9, 1, "P2", "3.102", "3", "30", nullptr, "18", "0", "0", "0", "0", "30"});
        Item({92, 9, 2, "P1", "3.101", "7", "70", nullptr, "18", "0", "0", "0", "0", "70"});
        // 888: freight bill issued in the period, entered in April, two extra natures.
        TNotaTeste n10;
        n10.Pk = 10, n10.Entrada = true, n10.Numero = "888", n10.Serie = "57", n10.CliFor = 400, n10.Endereco = 4000,
        n10.Operacao = 5, n10.Emissao = "2016-03-15", n10.Entrou = "2016-04-02", n10.Total = "150.5",
        n10.IdNfe = "35160344555666000177570010000008881000008881";
        Nota(n10);
        m_db.Execute({
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "ALIQICMS, BASEICMS, VLRICMS) VALUES (101, 10, 'M1', '1.352', 12, 100, 12)",
            "INSERT INTO PEDIDONOTANATUREZAEXTRA (PK_PEDIDONOTANATUREZAEXTRA, FK_PEDIDONOTA, FK_MACRO, FK_CFOP, "
            "ALIQICMS, BASEICMS, VLRICMS) VALUES (102, 10, 'M1', '1.352', 7, 50.5, 3.54)",
        });
        // 1002: an item of the pseudo CFOP 4888 leaves the whole note out.
        TNotaTeste n11 = n1;
        n11.Pk = 11, n11.Numero = "1002", n11.Transp = 0, n11.CliFor = 500, n11.Endereco = 5000;
        Nota(n11);
        Item({111, 11, 1, "P1", "4.888", "1", "10", nullptr, "0", "0", "0", "0", "0", "10"});
        // 2040: own incoming NF-e never authorised (no key): left out.
        TNotaTeste n12 = n9;
        n12.Pk = 12, n12.Numero = "2040", n12.Operacao = 2, n12.IdNfe = nullptr, n12.NumeroDi = nullptr;
        Nota(n12);
    }

    void TearDown() override { KxSetWaitSink(m_espera); }

    void Endereco(int pk, int cliFor, const char* padrao, const char* ie)
    {
        m_db.Execute({QStringLiteral("INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, COMERCIAL, FATURAMENTO, "
                                     "ENDDEFAULT, FK_UF, FK_MUNICIPIO, IE, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, "
                                     "FK_PAIS) VALUES (%1, %2, '1', '1', '%3', 'SP', 1, '%4', 'Rua %2', '%1', NULL, "
                                     "'Centro', '1058')")
                          .arg(pk)
                          .arg(cliFor)
                          .arg(QLatin1String(padrao), QLatin1String(ie))});
    }

    void Nota(const TNotaTeste& n)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, VLRIPI, VLRPIS, "
                           "VLRCOFINS, BASESUBST, VLRSUBST, BASEISS, VLRISS, BASEIR, VLRIR, BASEINSS, VLRINSS) "
                           "VALUES (%1, %2, %3, %4, %5, %6, 0, 0, 0, 0, 0, 0, 0, 0)")
                .arg(n.Pk)
                .arg(QLatin1String(n.BaseIcms), QLatin1String(n.Icms), QLatin1String(n.Ipi), QLatin1String(n.Pis),
                     QLatin1String(n.Cofins)),
            QStringLiteral("INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, NUMERO, FK_ENDCOMERCIAL, "
                           "FK_PEDIDONOTAIMPOSTO, FK_OPERNOTA, TIPODOCUMENTO, TOTALGERAL, TOTALPRODUTO, TOTALSERVICO, "
                           "PERCDESCONTO, VLRFRETE, TIPOFRETE, FK_TRANSP, PESOBRUTO, PESOLIQUIDO) "
                           "VALUES (%1, 1, %2, '%3', %4, %1, %5, '%6', %7, %8, 0, 0, 0, '0', %9, 12.5, 12)")
                .arg(n.Pk)
                .arg(n.CliFor)
                .arg(QLatin1String(n.Numero))
                .arg(n.Endereco)
                .arg(n.Operacao)
                .arg(n.Entrada ? 3 : 4)
                .arg(QLatin1String(n.Total), QLatin1String(n.Produtos),
                     n.Transp ? QString::number(n.Transp) : QStringLiteral("NULL")),
            QStringLiteral("INSERT INTO NOTA (PK_PEDIDONOTA, FK_SERIENOTA, DATAEMISSAO, ID_NFE, TEXTORETORNO, "
                           "CARACPLACA, CARACVOLUMES) VALUES (%1, '%2', '%3', %4, %5, 'ABC1234', 2)")
                .arg(n.Pk)
                .arg(QLatin1String(n.Serie), QLatin1String(n.Emissao), Q(n.IdNfe), Q(n.Retorno)),
            n.Entrada ? QStringLiteral("INSERT INTO NOTAENTRADA (PK_PEDIDONOTA, FK_NOTAENTRADASTATUS, DATAENTRADA, "
                                       "EMISSAOPROPRIA, NUMERODI) VALUES (%1, %2, '%3', '%4', %5)")
                            .arg(n.Pk)
                            .arg(n.Status)
                            .arg(QLatin1String(n.Entrou ? n.Entrou : n.Emissao), QLatin1String(n.EmissaoPropria),
                                 Q(n.NumeroDi))
                      : QStringLiteral("INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) "
                                       "VALUES (%1, %2, '%3')")
                            .arg(n.Pk)
                            .arg(n.Status)
                            .arg(QLatin1String(n.Entrou ? n.Entrou : n.Emissao)),
        });
    }

    void Item(const TItemTeste& i)
    {
        m_db.Execute({
            QStringLiteral("INSERT INTO PEDIDONOTAIMPOSTO (PK_PEDIDONOTAIMPOSTO, BASEICMS, VLRICMS, BASEIPI, VLRIPI, "
                           "BASESUBST, VLRSUBST, BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS, BASEREDICMS) "
                           "VALUES (%1, %2, %3, %4, %5, 0, 0, 0, 0, 0, 0, 0)")
                .arg(i.Pk + 1000)
                .arg(QLatin1String(i.Base), QLatin1String(i.Icms), QLatin1String(i.BaseIpi), QLatin1String(i.Ipi)),
            QStringLiteral("INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, FK_MACRO, "
                           "FK_CFOP, FK_PEDIDONOTAIMPOSTO, NUMEROITEM, QUANTIDADE, TOTALBRUTO, TOTALLIQUIDO, "
                           "ALIQICMS, ALIQIPI, ALIQPIS, ALIQCOFINS, ALIQISS, FK_CLASFISCAL, VALORCONTABIL) "
                           "VALUES (%1, %2, '%3', 'M1', '%4', %5, %6, %7, %8, %9, %10, 10, 0.65, 3, 0, 1, %11)")
                .arg(i.Pk)
                .arg(i.Nota)
                .arg(QLatin1String(i.Produto), QLatin1String(i.Cfop))
                .arg(i.Pk + 1000)
                .arg(i.Numero)
                .arg(QLatin1String(i.Qtd), QLatin1String(i.Bruto), QLatin1String(i.Liquido ? i.Liquido : i.Bruto),
                     QLatin1String(i.Aliq), QLatin1String(i.Contabil)),
        });
    }

    QString Caminho(const QString& nome) const { return QDir(TKxTestDatabase::WorkDir()).filePath(nome); }

    QVariant Escalar(const char* sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), QString::fromUtf8(sql));
        return linhas.isEmpty() ? QVariant() : linhas[0][0];
    }

    // Every date of the fixture moved by whole years (no date of it is a 29 February).
    void MoveAnos(int anos)
    {
        if (anos == 0)
            return;
        const char* const colunas[][2] = {{"NOTA", "DATAEMISSAO"},       {"NOTAENTRADA", "DATAENTRADA"},
                                          {"NOTASAIDA", "DATASAIDA"},     {"FINCREC", "DTVENCIMENTO"},
                                          {"FATSALDOPRODUTO", "DATA"},    {"FATPRECOMEDIO", "DATA"},
                                          {"FATMOVESTOQUE", "DATA"},      {"INUTILIZACAONFE", "DATA"}};
        for (const auto& c : colunas)
            m_db.Execute({QStringLiteral("UPDATE %1 SET %2 = DATEADD(%3 YEAR TO %2)")
                              .arg(QLatin1String(c[0]), QLatin1String(c[1]))
                              .arg(anos)});
    }

    // The March 2016 file with the wizard's usual answers and the given changes;
    // the IPI values as typed in the wizard.
    bool Gera(const QString& destino, QString* resultado = nullptr, const QString& fiscal = QString(),
              const QString& outrosDeb = QStringLiteral("0,00"), const QString& outrosCred = QStringLiteral("0,00"),
              const QString& saldoAnterior = QStringLiteral("0,00"), bool inventario = true,
              const QDate& inicio = QDate(2016, 3, 1), const QDate& fim = QDate(2016, 3, 31),
              bool forcaC170 = false)
    {
        TSpedFiscalParametros p;
        p.Empresa = 1;
        p.DataInicial = inicio;
        p.DataFinal = fim;
        p.ArquivoDestino = destino;
        p.ArquivoFiscal = fiscal;
        p.ContaContabil = QStringLiteral("1.1.04");
        p.OutrosDebitosIPI = TSpedFiscalParametros::Valor(outrosDeb);
        p.OutrosCreditosIPI = TSpedFiscalParametros::Valor(outrosCred);
        p.SaldoAnteriorIPI = TSpedFiscalParametros::Valor(saldoAnterior);
        p.CodigoAjusteIPI = QStringLiteral("01");
        p.DescricaoAjusteIPI = QStringLiteral("Estorno de débito");
        p.ForcaC170 = forcaC170;
        p.GeraInventario = inventario;
        p.MotivoInventario = QStringLiteral("01");
        TSpedFiscalHandle handle;
        QString r;
        const bool gerou = handle.GerarArquivo(p, r);
        if (resultado)
            *resultado = r;
        return gerou;
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QStringList m_textos;
};

TEST_F(SpedFiscalBase, MesPassaNaVerificacaoDoGuiaEComparaByteAByte)
{
    // The same month in three layouts: the fixture's dates move by whole years.
    const struct {
        int ano;
        const char* esperado;
    } casos[] = {{2016, kEsperado}, {2020, kEsperado2020}, {2026, kEsperado2026}};
    int anoDosDados = 2016;
    for (const auto& c : casos) {
        MoveAnos(c.ano - anoDosDados);
        anoDosDados = c.ano;
        const QString destino = Caminho(QStringLiteral("sped_marco_%1.txt").arg(c.ano));
        QString resultado;
        ASSERT_TRUE(Gera(destino, &resultado, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                         QStringLiteral("0,00"), true, QDate(c.ano, 3, 1), QDate(c.ano, 3, 31)))
            << c.ano;
        EXPECT_EQ(resultado, QStringLiteral("Arquivo gerado com sucesso."));
        const QByteArray bytes = LeArquivo(destino);
        EXPECT_EQ(VerificaArquivo(bytes, c.ano), QStringList()) << c.ano;
        EXPECT_FALSE(QFileInfo::exists(destino + QStringLiteral(".tmp")));
        const QStringList esperado = QString::fromUtf8(c.esperado).split(u'\n', Qt::SkipEmptyParts);
        QByteArray esperadoBytes;
        for (const QString& l : esperado)
            esperadoBytes += KxCp1252Encode(l) + "\r\n";
        EXPECT_EQ(LinhasDe(bytes), esperado) << c.ano;
        EXPECT_EQ(bytes, esperadoBytes) << c.ano;
    }
}

TEST_F(SpedFiscalBase, ApuracaoDoIcmsDasPropriasNotasComSaldoDevedor)
{
    // Only sale 1001 (ICMS 18 + 36) and purchase 7001 (ICMS 12) stay in the
    // month: 54 of debits and 12 of credits leave 42 due, paid under code 000
    // by the end of April, with March as the month of reference.
    // The state's revenue code goes to COD_REC; with no due day kept, the
    // last day of the month after.
    m_db.Execute({"UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 1 WHERE PK_PEDIDONOTA <> 1",
                  "UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 1 WHERE PK_PEDIDONOTA <> 7",
                  "UPDATE ALLUF SET CODRECEITAICMS = '046-2', DIAVENCTOICMS = NULL WHERE PK_UF = 'SP'"});
    const QString destino = Caminho(QStringLiteral("sped_apuracao.txt"));
    ASSERT_TRUE(Gera(destino));
    const QByteArray bytes = LeArquivo(destino);
    EXPECT_EQ(VerificaArquivo(bytes), QStringList());
    const QStringList linhas = LinhasDe(bytes);
    const int e001 = int(linhas.indexOf(QStringLiteral("|E001|0|")));
    ASSERT_GE(e001, 0);
    EXPECT_EQ(linhas.mid(e001 + 1, 4),
              QStringList({"|E100|01032016|31032016|", "|E110|54,00|0|0|0|12,00|0|0|0|0|42,00|0|42,00|0|0|",
                           "|E116|000|42,00|30042016|046-2|||||032016|", "|E500|0|01032016|31032016|"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E116|1|")));
}

TEST_F(SpedFiscalBase, IcmsARecolherSemCodigoDeReceitaDoEstadoRecusaOArquivo)
{
    // E116's COD_REC is required: a file without it is one the validator
    // refuses, so none is written and no balance is kept.
    m_db.Execute({"UPDATE NOTASAIDA SET FK_NOTASAIDASTATUS = 1 WHERE PK_PEDIDONOTA <> 1",
                  "UPDATE NOTAENTRADA SET FK_NOTAENTRADASTATUS = 1 WHERE PK_PEDIDONOTA <> 7",
                  "UPDATE ALLUF SET CODRECEITAICMS = NULL WHERE PK_UF = 'SP'"});
    const QString destino = Caminho(QStringLiteral("sped_sem_cod_rec.txt"));
    try {
        Gera(destino);
        ADD_FAILURE() << "gerado sem COD_REC";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(),
                  QString::fromUtf8("-O período tem ICMS a recolher (42,00), mas o estado SP (São Paulo) não tem o "
                                    "código de receita do ICMS próprio (COD_REC do registro E116, obrigatório). "
                                    "Informe-o no cadastro de Estados (Tabelas Gerais > Estados), campo \"Cód. "
                                    "Receita ICMS (SPED)\". Nenhum arquivo gerado."));
    }
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM SPEDAPURACAOICMS").toInt(), 0);
    // A blank code is no code.
    m_db.Execute({"UPDATE ALLUF SET CODRECEITAICMS = '   ' WHERE PK_UF = 'SP'"});
    EXPECT_THROW(Gera(destino), EKxError);
    EXPECT_FALSE(QFileInfo::exists(destino));
}

TEST_F(SpedFiscalBase, CreditoDoMesPassaAoSeguinte)
{
    // March leaves a credit of 129,54 (E110 field 14); April, with a sale of
    // 200,00 of ICMS, opens with it in field 10 and owes 70,46, due on the
    // state's day 20 of May.
    m_db.Execute({"UPDATE ALLUF SET CODRECEITAICMS = '046-2', DIAVENCTOICMS = 20 WHERE PK_UF = 'SP'"});
    TNotaTeste abril;
    abril.Pk = 30, abril.Numero = "3001", abril.Serie = "1", abril.Emissao = "2016-04-10",
    abril.Entrou = "2016-04-10", abril.Total = "1000", abril.Produtos = "1000", abril.BaseIcms = "1000",
    abril.Icms = "200";
    Nota(abril);
    Item({301, 30, 1, "P1", "5.102", "10", "1000", nullptr, "20", "1000", "200", "0", "0", "1000"});

    const auto saldos = [this] {
        return Escalar("SELECT LIST(DTINICIAL || '>' || DTFINAL || ':' || SALDOCREDORTRANSPORTAR, ' ') "
                       "FROM (SELECT * FROM SPEDAPURACAOICMS ORDER BY DTINICIAL)")
            .toString();
    };
    const auto e1 = [](const QString& arquivo) {
        QStringList e;
        for (const QString& l : LinhasDe(LeArquivo(arquivo)))
            if (l.startsWith(QLatin1String("|E11")))
                e << l;
        return e;
    };

    // April before March was written: nothing is brought in.
    const QString abrilAntes = Caminho(QStringLiteral("sped_abril_antes.txt"));
    ASSERT_TRUE(Gera(abrilAntes, nullptr, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                     QStringLiteral("0,00"), false, QDate(2016, 4, 1), QDate(2016, 4, 30)));
    EXPECT_EQ(e1(abrilAntes), QStringList({"|E110|200,00|0|0|0|0|0|0|0|0|200,00|0|200,00|0|0|",
                                           "|E116|000|200,00|20052016|046-2|||||042016|"}));

    const QString marco = Caminho(QStringLiteral("sped_marco.txt"));
    ASSERT_TRUE(Gera(marco));
    EXPECT_EQ(e1(marco), QStringList({"|E110|78,00|0|0|0|207,54|0|0|0|0|0|0|0|129,54|0|"}));
    EXPECT_EQ(saldos(), QStringLiteral("2016-03-01>2016-03-31:129.54 2016-04-01>2016-04-30:0.00"));

    const QString abril2 = Caminho(QStringLiteral("sped_abril.txt"));
    ASSERT_TRUE(Gera(abril2, nullptr, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                     QStringLiteral("0,00"), false, QDate(2016, 4, 1), QDate(2016, 4, 30)));
    const QByteArray bytes = LeArquivo(abril2);
    EXPECT_EQ(VerificaArquivo(bytes), QStringList());
    EXPECT_EQ(e1(abril2), QStringList({"|E110|200,00|0|0|0|0|0|0|0|129,54|70,46|0|70,46|0|0|",
                                       "|E116|000|70,46|20052016|046-2|||||042016|"}));
    // April written again replaces its own row, never adds one.
    EXPECT_EQ(saldos(), QStringLiteral("2016-03-01>2016-03-31:129.54 2016-04-01>2016-04-30:0.00"));
}

TEST_F(SpedFiscalBase, ArquivoQueNaoSeGravaNaoGuardaSaldo)
{
    const QString destino = Caminho(QStringLiteral("pasta_que_nao_existe/sped.txt"));
    EXPECT_THROW(Gera(destino), EKxError);
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_EQ(Escalar("SELECT COUNT(*) FROM SPEDAPURACAOICMS").toInt(), 0);
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(SpedFiscalBase, NotasDoMesTemSituacaoEFilhosQueLhesCabem)
{
    const QString destino = Caminho(QStringLiteral("sped_situacoes.txt"));
    ASSERT_TRUE(Gera(destino));
    const QStringList linhas = LinhasDe(LeArquivo(destino));
    QHash<QString, QString> situacao;
    QHash<QString, int> vezes;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("C100"))) {
        const QStringList c = Campos(l);
        situacao[c[7]] = c[5];
        ++vezes[c[7]];
    }
    const struct {
        const char* numero;
        const char* situacao;
    } casos[] = {{"1001", "00"}, {"2001", "00"}, {"2002", "04"}, {"2003", "05"}, {"2010", "00"},
                 {"2004", "02"}, {"7001", "00"}, {"2020", "06"}, {"2030", "00"}};
    for (const auto& c : casos) {
        EXPECT_EQ(situacao.value(QString::fromLatin1(c.numero)), QString::fromLatin1(c.situacao)) << c.numero;
        // The client with two billing addresses still gets one C100.
        EXPECT_EQ(vezes.value(QString::fromLatin1(c.numero)), 1) << c.numero;
    }
    EXPECT_FALSE(situacao.contains(QStringLiteral("1002")));  // CFOP 4888
    EXPECT_FALSE(situacao.contains(QStringLiteral("2040")));  // own NF-e without key
    EXPECT_FALSE(situacao.contains(QStringLiteral("888")));   // the freight bill is block D's
    // One description per participant, the carrier's included.
    QStringList codigos;
    for (const QString& l : DoRegistro(linhas, QStringLiteral("0150")))
        codigos << Campos(l)[1];
    codigos.sort();
    EXPECT_EQ(codigos, QStringList({"100", "200", "300", "400", "500"}));
    // A quantity below one hundredth keeps its digits.
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("C170")).join(u'\n').contains(QStringLiteral("|2|P2||0,00500|KG|")));
    // ALIQ_COFINS (%) is the item's rate.
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("C170")).value(0)).value(32), QStringLiteral("3,00"));
    // One D100 per freight bill, its ICMS summed; a D190 per rate.
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("D100")).size(), 1);
    EXPECT_EQ(Campos(DoRegistro(linhas, QStringLiteral("D100")).value(0)).mid(17, 3),
              QStringList({"150,5", "150,5", "15,54"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("D190")).size(), 2);
    // E510's VL_CONT_IPI sums the items' book values, once each.
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("E510")).contains(QStringLiteral("|E510|5102|50|330,00|300,00|30,00|")));
    // Import shares of the note's ICMS by liquid total.
    const QStringList c190 = DoRegistro(linhas, QStringLiteral("C190"));
    EXPECT_TRUE(c190.contains(QStringLiteral("|C190|000|3101|18|70|700|126|0|0|0|0||"))) << c190.join(u'\n').toStdString();
    EXPECT_TRUE(c190.contains(QStringLiteral("|C190|100|3102|18|30|300|54|0|0|0|0||")));
}

// C100's SER is the document's series, not the code of its register.
TEST_F(SpedFiscalBase, SerieDoDocumentoNaoOCodigoDoCadastro)
{
    m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) "
                  "VALUES ('NFE9', 'NF-e série 9', '55', '9')"});
    TNotaTeste n;
    n.Pk = 60, n.Numero = "6001", n.Serie = "NFE9", n.Emissao = "2016-03-21", n.Entrou = "2016-03-21", n.Total = "10",
    n.Produtos = "10", n.IdNfe = "35160311222333000181550090000060011000060011";
    Nota(n);
    Item({601, 60, 1, "P1", "5.102", "1", "10", nullptr, "18", "0", "0", "0", "0", "10"});
    const QString destino = Caminho(QStringLiteral("sped_serie.txt"));
    ASSERT_TRUE(Gera(destino));
    QStringList series;
    for (const QString& l : DoRegistro(LinhasDe(LeArquivo(destino)), QStringLiteral("C100")))
        if (Campos(l).value(7) == QLatin1String("6001"))
            series << Campos(l).value(6);
    EXPECT_EQ(series, QStringList{QStringLiteral("9")});
}

TEST_F(SpedFiscalBase, InventarioNaDataSomaLocaisEValorizaTerceiros)
{
    const QString destino = Caminho(QStringLiteral("sped_inventario.txt"));
    ASSERT_TRUE(Gera(destino));
    const QStringList linhas = LinhasDe(LeArquivo(destino));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("H005")), QStringList({"|H005|31012016|66,00|01|"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("H010")),
              QStringList({"|H010|P1|UN|8,000|2,000000|16,00|0|||1.1.04|16,00|",
                           "|H010|P2|KG|0|0|0|0|||1.1.04|0|",
                           "|H010|P2|KG|4,000|12,500000|50,00|1|100||1.1.04|50,00|"}));
}

TEST_F(SpedFiscalBase, SemInventarioBlocoHVazio)
{
    const QString destino = Caminho(QStringLiteral("sped_seminventario.txt"));
    ASSERT_TRUE(Gera(destino, nullptr, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                     QStringLiteral("0,00"), false));
    const QByteArray bytes = LeArquivo(destino);
    EXPECT_EQ(VerificaArquivo(bytes), QStringList());
    const QStringList linhas = LinhasDe(bytes);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("H001")), QStringList({"|H001|1|"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("H990")), QStringList({"|H990|2|"}));
}

TEST_F(SpedFiscalBase, ItensForcadosTemProdutosENaturezasDescritos)
{
    // Own NF-e get their items only when forced; the import's nature is then
    // named by C170 and must be described, though no other note uses it.
    const QString destino = Caminho(QStringLiteral("sped_c170.txt"));
    ASSERT_TRUE(Gera(destino, nullptr, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                     QStringLiteral("0,00"), false, QDate(2016, 3, 1), QDate(2016, 3, 31), true));
    const QByteArray bytes = LeArquivo(destino);
    EXPECT_EQ(VerificaArquivo(bytes), QStringList());
    const QStringList linhas = LinhasDe(bytes);
    EXPECT_TRUE(linhas.contains(QStringLiteral("|0400|4|Importação|")));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C170")).size(), 7);
}

TEST_F(SpedFiscalBase, TipoDoItemPeloGrupoDeInventario)
{
    const struct {
        const char* grupo;
        const char* linha;  // empty: the generation is refused
    } casos[] = {{"1", "|0200|P2|Parafuso sextavado|||KG|04|84713019|||||"},
                 {"11", "|0200|P2|Parafuso sextavado|||KG|99|84713019|||||"},
                 {"0", "|0200|P2|Parafuso sextavado|||KG|99|84713019|||||"},
                 {"12", "|0200|P2|Parafuso sextavado|||KG|99|84713019|||||"},
                 {"NULL", ""}};
    int n = 0;
    for (const auto& c : casos) {
        m_db.Execute({QStringLiteral("UPDATE FATPRODUTO SET GRUPOINVENTARIO = %1 WHERE PK_PRODUTO = 'P2'")
                          .arg(QLatin1String(c.grupo))});
        const QString destino = Caminho(QStringLiteral("sped_grupo_%1.txt").arg(++n));
        if (!*c.linha) {
            try {
                Gera(destino);
                ADD_FAILURE() << "grupo nulo aceito";
            } catch (const EKxError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("-Existem produtos sem Grupo de Invetário! [P2]"));
            }
            EXPECT_FALSE(QFileInfo::exists(destino));
            continue;
        }
        ASSERT_TRUE(Gera(destino));
        EXPECT_EQ(DoRegistro(LinhasDe(LeArquivo(destino)), QStringLiteral("0200")).value(1),
                  QString::fromUtf8(c.linha))
            << c.grupo;
    }
}

TEST_F(SpedFiscalBase, PeriodoSemNotasAvisaENaoGravaArquivo)
{
    TKxScriptedMessageSink mensagens;
    const QString destino = Caminho(QStringLiteral("sped_vazio.txt"));
    QString resultado;
    EXPECT_FALSE(Gera(destino, &resultado, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"),
                      QStringLiteral("0,00"), true, QDate(2015, 6, 1), QDate(2015, 6, 30)));
    EXPECT_EQ(resultado, QStringLiteral("Nenhum arquivo gerado."));
    EXPECT_EQ(mensagens.Texts(),
              QStringList({"Nenhum registro foi lozalizado.\r\nClique em voltar e verifique os Parâmetros."}));
    EXPECT_FALSE(QFileInfo::exists(destino));
}

TEST_F(SpedFiscalBase, PeriodoForaDosLeiautesRecusadoAntesDeTudo)
{
    // Before the first layout served, a month not begun yet, an end before the start.
    const QDate proximoMes = QDate::currentDate().addMonths(1);
    const QDate inicioProximo(proximoMes.year(), proximoMes.month(), 1);
    const struct {
        QDate inicio, fim;
        const char* trecho;
    } casos[] = {
        {QDate(2013, 12, 1), QDate(2013, 12, 31), "a partir de janeiro de 2014 (leiaute \"008\")"},
        {inicioProximo, inicioProximo.addMonths(1).addDays(-1), "ainda não começou"},
        {QDate(2016, 3, 31), QDate(2016, 3, 1), "data final não pode ser anterior"},
    };
    for (const auto& c : casos) {
        const QString destino = Caminho(QStringLiteral("sped_fora_%1.txt").arg(c.inicio.toString(u"yyyyMMdd")));
        try {
            Gera(destino, nullptr, QString(), QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                 true, c.inicio, c.fim);
            ADD_FAILURE() << c.inicio.toString().toStdString() << " aceito";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().startsWith(u'-'));
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.Message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(destino));
    }
    EXPECT_TRUE(m_textos.isEmpty());  // nothing was read
}

TEST_F(SpedFiscalBase, ApuracaoIpiDoPeriodo)
{
    // The notes give IPI debits 30 (outgoing) and credits 5 (incoming).
    const struct {
        const char *outrosDeb, *outrosCred, *saldo;
        const char* saldoGravado;  // SPEDAPURACAOIPI of February
        const char* e520;
        QStringList e530;
    } casos[] = {
        {"0,00", "0,00", "0,00", nullptr, "|E520|0|30,00|5,00|0|0|0|25,00|", {}},
        {"0,00", "0,00", "100,00", nullptr, "|E520|100,00|30,00|5,00|0|0|75,00|0|", {}},
        {"0,00", "0,00", "25,00", nullptr, "|E520|25,00|30,00|5,00|0|0|0|0|", {}},
        {"10,00", "0,00", "15,00", nullptr, "|E520|15,00|30,00|5,00|10,00|0|0|20,00|",
         {"|E530|0|10,00|01|9||Estorno de débito|"}},
        {"10,00", "2,50", "abc", nullptr, "|E520|0|30,00|5,00|10,00|2,50|0|32,50|",
         {"|E530|0|10,00|01|9||Estorno de débito|", "|E530|1|2,50|01|9||Estorno de débito|"}},
        {"0,00", "0,00", "100,00", "40", "|E520|40,00|30,00|5,00|0|0|15,00|0|", {}},
    };
    int n = 0;
    for (const auto& c : casos) {
        m_db.Execute({"DELETE FROM SPEDAPURACAOIPI"});
        if (c.saldoGravado)
            m_db.Execute({QStringLiteral("INSERT INTO SPEDAPURACAOIPI (PK_SPEDAPURACAOIPI, VALORIPI) "
                                         "VALUES ('02/2016', %1)").arg(QLatin1String(c.saldoGravado))});
        const QString destino = Caminho(QStringLiteral("sped_ipi_%1.txt").arg(++n));
        ASSERT_TRUE(Gera(destino, nullptr, QString(), QString::fromLatin1(c.outrosDeb),
                         QString::fromLatin1(c.outrosCred), QString::fromLatin1(c.saldo), false));
        const QStringList linhas = LinhasDe(LeArquivo(destino));
        EXPECT_EQ(DoRegistro(linhas, QStringLiteral("E520")), QStringList({QString::fromUtf8(c.e520)})) << n;
        EXPECT_EQ(DoRegistro(linhas, QStringLiteral("E530")), c.e530) << n;
        EXPECT_EQ(VerificaArquivo(LeArquivo(destino)), QStringList()) << n;
    }
}

class SpedFiscalArquivoFiscal : public SpedFiscalBase {
protected:
    QString Fiscal(const QStringList& linhas)
    {
        const QString caminho = Caminho(QStringLiteral("fiscal_externo.txt"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : linhas)
            f.write(KxCp1252Encode(l) + "\r\n");
        return caminho;
    }
};

TEST_F(SpedFiscalArquivoFiscal, E100IgualCopiaApuracaoParaSeusBlocos)
{
    const QString fiscal = Fiscal({
        "|0000|010|0|01032016|31032016|OUTRO SISTEMA|",
        "|C400|2D|ECF-IF|BE0123|001|",
        "|E100|01032016|31032016|",
        "|E110|10,00|0,00|0|50,0012|0|0|0|0|0|0,00500|0|0|0|0|",
        "|E111|SP000099|AJUSTE 0,00|1500,00|",
        "|E116|000|10,00|31032016|1234|||||03|2016|",
        "|G110|01032016|31032016|0|0|0|0|0|0|",
        "|H005|31012016|0|01|",
        "|E111|SP000001|ULTIMA LINHA NUNCA LIDA|1,00|",
    });
    const QString destino = Caminho(QStringLiteral("sped_com_fiscal.txt"));
    ASSERT_TRUE(Gera(destino, nullptr, fiscal));
    const QByteArray bytes = LeArquivo(destino);
    const QStringList linhas = LinhasDe(bytes);
    const int e001 = int(linhas.indexOf(QStringLiteral("|E001|0|")));
    ASSERT_GE(e001, 0);
    EXPECT_EQ(linhas.mid(e001 + 1, 4),
              QStringList({"|E100|01032016|31032016|", "|E110|10|0|0|50,0012|0|0|0|0|0|0,00500|0|0|0|0|",
                           "|E111|SP000099|AJUSTE 0,00|1500|", "|E116|000|10|31032016|1234|||||03|2016|"}));
    EXPECT_FALSE(bytes.contains("ULTIMA LINHA"));
    const int c990 = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|C990\\|.*"))));
    EXPECT_EQ(linhas.value(c990 - 1), QStringLiteral("|C400|2D|ECF-IF|BE0123|001|"));
    const int g001 = int(linhas.indexOf(QStringLiteral("|G001|0|")));
    ASSERT_GE(g001, 0);
    EXPECT_EQ(linhas.mid(g001 + 1, 2), QStringList({"|G110|01032016|31032016|0|0|0|0|0|0|", "|G990|3|"}));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E100|1|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|E111|1|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|G110|1|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|C400|1|")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("|H005|31012016|0|01|")));
}

TEST_F(SpedFiscalArquivoFiscal, E100DiferenteParaSemArquivo)
{
    const QString destino = Caminho(QStringLiteral("sped_e100.txt"));
    {
        QFile anterior(destino);
        ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
        anterior.write("arquivo anterior\r\n");
    }
    const QString fiscal = Fiscal({"|E001|0|", "|E100|01022016|29022016|", "|9999|3|"});
    TKxScriptedMessageSink mensagens;
    EXPECT_THROW(Gera(destino, nullptr, fiscal), EKxAbort);
    ASSERT_EQ(mensagens.Count(), 1);
    EXPECT_EQ(mensagens.Last().Text, QStringLiteral("Dados inconsistentes no Registro E100!\n\r\n\rFISCAL DOS: "
                                                    "|E100|01022016|29022016|\n\r\n\rSPED KOVA: |E100|01032016|31032016|"));
    EXPECT_EQ(LeArquivo(destino), QByteArray("arquivo anterior\r\n"));
}

// ---------------------------------------------------------------- fiscal printers and consumer notes

TEST(SpedFiscalFormatos, CodigoDoPdvDaSituacaoCfopEAliquota)
{
    const struct {
        const char* codigo;
        const char* cst;
        const char* cfop;
        const char* aliquota;
    } casos[] = {
        {"FF", "060", "5405", ""},        {"II", "040", "5102", ""},       {"NN", "041", "5102", ""},
        {"T18,00", "000", "5102", "18,00"}, {"1800", "000", "5102", "1800"}, {"", "", "", ""},
        {"XYZ", "", "", ""},              {"F1", "000", "5102", "1"},      {"TT", "000", "5102", ""},
        // One letter alone picks only the CFOP: the situation needs the doubled letter.
        {"F", "", "5405", ""},
    };
    for (const auto& c : casos) {
        const QString codigo = QString::fromLatin1(c.codigo);
        EXPECT_EQ(TSpedFiscalHandle::CstPorSituacao(codigo), QString::fromLatin1(c.cst)) << c.codigo;
        EXPECT_EQ(TSpedFiscalHandle::CfopPorSituacao(codigo), QString::fromLatin1(c.cfop)) << c.codigo;
        EXPECT_EQ(TSpedFiscalHandle::AliquotaPorSituacao(codigo), QString::fromLatin1(c.aliquota)) << c.codigo;
    }
}

namespace {

// Printer 1 of cash register 5 with two Z reductions on 10/03 and one on
// 11/03 (and one in April); a printer of another company on the same register
// number would not be asked. Coupon 101 sells P1 taxed at 18% and P3 (only
// ever sold on the printer) under substitution; 102 was cancelled; 103 is the
// next day's.
const char kBlocoEcf[] = R"(
|C400|2D|ECF-IF|BE0123|5|
|C405|10032016|1|10|101|1000|500,5|
|C410|1,09|5,04|
|C420|01T1800|100|01||
|C420|Can-T|5|||
|C420|F1|30|||
|C420|I1|7|||
|C460|2D|00|101|10032016|118|0,77|3,54|||
|C470|P1|2||UN|100|000|5102|18,00|0,65|3|
|C470|P3|1||DZ|18|060|5405||0,12|0,54|
|C460|2D|02|102|||||||
|C490|060|5405||18|0|0||
|C490|040|5102||50|0|0||
|C490|000|5102|18,00|100|100|18||
|C405|10032016|1|11|102|1168|168|
|C410|1,09|5,04|
|C420|01T1800|100|01||
|C420|Can-T|5|||
|C420|F1|30|||
|C420|I1|7|||
|C460|2D|00|101|10032016|118|0,77|3,54|||
|C470|P1|2||UN|100|000|5102|18,00|0,65|3|
|C470|P3|1||DZ|18|060|5405||0,12|0,54|
|C460|2D|02|102|||||||
|C490|060|5405||18|0|0||
|C490|040|5102||50|0|0||
|C490|000|5102|18,00|100|100|18||
|C405|11032016|1|12|103|1178|10|
|C410|0,07|0,3|
|C460|2D|00|103|11032016|10|0,07|0,3|||
|C470|P1|1||UN|10|041|5102||0,07|0,3|
|C490|041|5102||10|0|0||
)";

} // namespace

class SpedFiscalEcf : public SpedFiscalBase {
protected:
    void SetUp() override
    {
        SpedFiscalBase::SetUp();
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEVENDA, FK_UNIDADEESTOQUE, GRUPOINVENTARIO, "
            "PRODUTOSERVICO, CST1DIGITO, FK_CLASFISCAL, PRECOCUSTO) "
            "VALUES ('P3', 'Pão ' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'francês', 'DZ', 'DZ', 6, 'P', '0', 1, 1)",
            "INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (1, 'ECF-IF', 'BE0123', 5, 1)",
            "INSERT INTO ECF_SPED (PK_ECF, MODELO, NUM_SERIE, NUM_CAIXA, FK_EMPRESA) VALUES (2, 'OUTRA', 'ZZ999', 6, 99)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (1, 1, '2016-03-10', 1, 10, 101, 1000, 500.5)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (2, 1, '2016-03-10', 1, 11, 102, 1168, 168)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (3, 1, '2016-03-11', 1, 12, 103, 1178, 10)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (4, 1, '2016-04-01', 1, 13, 104, 1200, 22)",
            "INSERT INTO ECF_RED_Z (PK_REDUCAO, FK_ECF, DATAMOV, CRO, CRZ, COO_FIN, VLR_FINAL, VLR_BRUTO) "
            "VALUES (5, 2, '2016-03-10', 1, 1, 1, 1, 1)",
        });
        const char* totais[][3] = {{"1", "01T1800", "100"}, {"1", "Can-T", "5"}, {"1", "DT", "1"},
                                   {"1", "OPNF", "2"},     {"1", "Can-O", "3"}, {"1", "Can-S", "4"},
                                   {"1", "AT", "6"},       {"1", "F1", "30"},   {"2", "I1", "7"}};
        int pk = 0;
        for (const auto& t : totais)
            m_db.Execute({QStringLiteral("INSERT INTO ECF_RED_Z_TOTAL (PK_ECF_RED_Z_TOTAL, FK_ECF_RED_Z, DESCRICAO, "
                                         "VALOR) VALUES (%1, %2, '%3', %4)")
                              .arg(++pk)
                              .arg(QLatin1String(t[0]), QLatin1String(t[1]), QLatin1String(t[2]))});
        m_db.Execute({
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (1, 5, '2016-03-10 09:15:00', 101, 118, 118, '0')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (2, 5, '2016-03-10 10:00:00', 102, 50, 50, '1')",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (3, 5, '2016-03-11 18:59:59', 103, 10, 10, NULL)",
            "INSERT INTO ECFVENDA (VD_CODIGO, VD_CAIXA, VD_DATA, VD_CUPOM, VD_VALOR, VD_TOTAL, VD_CANCELADA) "
            "VALUES (4, 7, '2016-03-10 11:00:00', 900, 999, 999, '0')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL, PR_ALIQUOTA) "
            "VALUES (1, 1, 'P1', 2, 100, 'T18,00')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL, PR_ALIQUOTA) "
            "VALUES (1, 2, 'P3', 1, 18, 'FF')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL, PR_ALIQUOTA) "
            "VALUES (2, 1, 'P1', 1, 50, 'II')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL, PR_ALIQUOTA) "
            "VALUES (3, 1, 'P1', 1, 10, 'NN')",
            "INSERT INTO ECFVENDAITEM (VI_CODIGO, VI_ITEM, VI_PRODUTO, VI_QTDE, VI_TOTAL, PR_ALIQUOTA) "
            "VALUES (4, 1, 'P1', 1, 999, 'FF')",
        });
    }

    QStringList GeraLinhas(const QString& nome, const TKxDecimal& pis, const TKxDecimal& cofins,
                           bool inventario = false, const QString& fiscal = QString())
    {
        TSpedFiscalParametros p;
        p.Empresa = 1;
        p.DataInicial = QDate(2016, 3, 1);
        p.DataFinal = QDate(2016, 3, 31);
        p.ArquivoDestino = Caminho(nome);
        p.ArquivoFiscal = fiscal;
        p.ContaContabil = QStringLiteral("1.1.04");
        p.GeraInventario = inventario;
        p.AliquotaPis = pis;
        p.AliquotaCofins = cofins;
        TSpedFiscalHandle handle;
        QString r;
        EXPECT_TRUE(handle.GerarArquivo(p, r));
        const QString& destino = p.ArquivoDestino;
        const QByteArray bytes = LeArquivo(destino);
        EXPECT_EQ(VerificaArquivo(bytes), QStringList()) << nome.toStdString();
        return LinhasDe(bytes);
    }

    static QStringList Entre(const QStringList& linhas, const QString& de, const QString& ate)
    {
        const int i = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|%1\\|.*").arg(de))));
        const int f = int(linhas.indexOf(QRegularExpression(QStringLiteral("^\\|%1\\|.*").arg(ate))));
        return (i < 0 || f < i) ? QStringList() : linhas.mid(i, f - i);
    }

    void NotasConsumidor()
    {
        m_db.Execute({"INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MODELODOCTO, SERIE) "
                      "VALUES ('D1', 'Consumidor', '2', 'D1')"});
        TNotaTeste a;
        a.Pk = 40, a.Numero = "4001", a.Serie = "D1", a.CliFor = 500, a.Endereco = 5000, a.Emissao = "2016-03-20",
        a.Entrou = "2016-03-20", a.Total = "30", a.Produtos = "30", a.BaseIcms = "30", a.Icms = "5.4",
        a.Pis = "0.2", a.Cofins = "0.9";
        Nota(a);
        Item({401, 40, 1, "P1", "5.102", "3", "30", nullptr, "18", "30", "5.4", "0", "0", "30"});
        TNotaTeste b = a;
        b.Pk = 41, b.Numero = "4002", b.Total = "20", b.Produtos = "20", b.BaseIcms = "20", b.Icms = "3.6",
        b.Pis = "0.1", b.Cofins = "0.6";
        Nota(b);
        Item({411, 41, 1, "P1", "5.102", "2", "20", nullptr, "18", "20", "3.6", "0", "0", "20"});
        // An NF-e of the same day is no consumer note: the summary leaves it out.
        TNotaTeste c = a;
        c.Pk = 42, c.Numero = "2050", c.Serie = "2", c.IdNfe = "35160311222333000181550020000020501000020501";
        Nota(c);
        Item({421, 42, 1, "P1", "5.102", "3", "30", nullptr, "18", "30", "5.4", "0", "0", "30"});
    }
};

TEST_F(SpedFiscalEcf, ReducoesCuponsETotalizadoresDoPeriodo)
{
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_ecf.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0));
    const QStringList esperado = QString::fromUtf8(kBlocoEcf).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(Entre(linhas, QStringLiteral("C400"), QStringLiteral("C990")), esperado);
    // The other company's printer and the April reduction stay out.
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|C400|1|")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("|9900|C405|3|")));
    EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("|9900|C425|")));
    // P3 was sold only on the printer: block 0 describes it and its unit, on one line.
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0200")).filter(QStringLiteral("|P3|")),
              QStringList({"|0200|P3|Pão francês|||DZ|01|84713019|||||"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0200")).filter(QStringLiteral("|P1|")).size(), 1);
    EXPECT_TRUE(linhas.contains(QStringLiteral("|0190|DZ|DZ|")));
}

TEST_F(SpedFiscalEcf, PisZeroDaZeroNosCamposDePis)
{
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_ecf_pis0.txt"), TKxDecimal(), TKxDecimal(3, 0));
    for (const QString& l : DoRegistro(linhas, QStringLiteral("C410")))
        EXPECT_EQ(Campos(l).value(1), QStringLiteral("0")) << l.toStdString();
    for (const QString& l : DoRegistro(linhas, QStringLiteral("C460")))
        if (Campos(l).value(2) == QLatin1String("00"))
            EXPECT_EQ(Campos(l).value(6), QStringLiteral("0")) << l.toStdString();
    for (const QString& l : DoRegistro(linhas, QStringLiteral("C470")))
        EXPECT_EQ(Campos(l).value(9), QStringLiteral("0")) << l.toStdString();
}

TEST_F(SpedFiscalEcf, ComInventarioUnidadeDoEcfNaoSeRepete)
{
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_ecf_inv.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0), true);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0190")).filter(QRegularExpression(QStringLiteral("^\\|0190\\|DZ\\|"))),
              QStringList({"|0190|DZ|Dúzia|"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("0200")).filter(QStringLiteral("|P3|")).size(), 1);
}

TEST_F(SpedFiscalEcf, ImpressorasProprasDispensamAsDoArquivoFiscal)
{
    const QString fiscal = Caminho(QStringLiteral("fiscal_ecf.txt"));
    {
        QFile f(fiscal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("|0000|010|0|01032016|31032016|OUTRO|\r\n|C400|2D|ECF-IF|BE0123|001|\r\n|9999|3|\r\n");
    }
    const QStringList linhas =
        GeraLinhas(QStringLiteral("sped_ecf_fiscal.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0), false, fiscal);
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C400")), QStringList({"|C400|2D|ECF-IF|BE0123|5|"}));
}

TEST_F(SpedFiscalEcf, SemReducoesNoPeriodoNadaDeC400)
{
    m_db.Execute({"DELETE FROM ECF_RED_Z_TOTAL", "DELETE FROM ECF_RED_Z"});
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_ecf_vazio.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0));
    for (const char* r : {"C400", "C405", "C410", "C420", "C460", "C470", "C490"}) {
        EXPECT_TRUE(DoRegistro(linhas, QString::fromLatin1(r)).isEmpty()) << r;
        EXPECT_FALSE(linhas.join(u'\n').contains(QStringLiteral("|9900|%1|").arg(QLatin1String(r)))) << r;
    }
}

TEST_F(SpedFiscalEcf, NotasConsumidorPerfilBResumoUmaVezAposAPrimeira)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET PERFILSPED = 'B' WHERE PK_EMPRESAS = 1"});
    NotasConsumidor();
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_c300.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C300")),
              QStringList({"|C300|02|D1||4001|4002|20032016|50,00|0,30|1,50||"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C320")),
              QStringList({"|C320|000|5102|18|50,00|50,00|9,00|0,00|0,00|"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C321")),
              QStringList({"|C321|P1|5,000|UN|50,00|0|50,00|9,00|0,00|0,00|"}));
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("C350")).isEmpty());
    // The summary follows the first consumer note's records, before the next C100.
    const int c300 = int(linhas.indexOf(DoRegistro(linhas, QStringLiteral("C300")).value(0)));
    int c100 = c300;
    while (c100 > 0 && !linhas[c100].startsWith(QLatin1String("|C100|")))
        --c100;
    EXPECT_EQ(Campos(linhas.value(c100)).value(7), QStringLiteral("4001"));
    EXPECT_EQ(Campos(linhas.value(c300 + 3)).value(0), QStringLiteral("C100"));
}

TEST_F(SpedFiscalEcf, NotasConsumidorPerfilAUmC350PorNota)
{
    NotasConsumidor();
    const QStringList linhas = GeraLinhas(QStringLiteral("sped_c350.txt"), TKxDecimal(65, 2), TKxDecimal(3, 0));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C350")),
              QStringList({"|C350|||4001|20032016||30,00|30,00|||||", "|C350|||4002|20032016||20,00|20,00|||||"}));
    EXPECT_EQ(DoRegistro(linhas, QStringLiteral("C370")), QStringList({"|C370|1|P1|5,000|UN|50,00|0,00|"}));
    EXPECT_TRUE(DoRegistro(linhas, QStringLiteral("C300")).isEmpty());
}
