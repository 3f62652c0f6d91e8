#pragma once
// Cases of the plant's routines that both plants, embedded and on the server, must answer
// alike: one table, two backends. Calls are written in SQL that both accept.

#include <optional>
#include <string>

namespace plantdb::test {

using Text = std::optional<std::string>;

// DADOS_ENDERECO on the generated plant's chambers: id 11 'RUA-COLUNA-NIVEL', 13
// 'RUA-NIVEL-COLUNA' (written with blanks), 14 'NIVEL-RUA-COLUNA', 15 'RUA-NIVEL'. Chamber codes
// are not ids.
struct AddressCase {
    const char* name;
    const char* arguments;
    Text expected;
};
inline const AddressCase kAddressCases[] = {
    {"street", "11, 'B-07-3', 'RUA'", "B"},
    {"column", "11, 'B-07-3', 'COLUNA'", "07"},
    {"level", "11, 'B-07-3', 'NIVEL'", "3"},
    {"part name in lower case", "11, 'B-07-3', 'nivel'", "3"},
    {"other order", "14, '2-A-05', 'RUA'", "A"},
    {"blanks around parts", "13, 'B - 3 - 07', 'COLUNA'", " 07"},
    {"id given as a decimal number", "11.0, 'B-07-3', 'NIVEL'", "3"},
    {"id with a fraction", "11.5, 'B-07-3', 'NIVEL'", std::nullopt},
    {"id beyond every integer", "1e19, 'B-07-3', 'NIVEL'", std::nullopt},
    {"chamber without columns", "15, 'C-2', 'COLUNA'", std::nullopt},
    {"description of the wrong shape", "11, 'B-07', 'RUA'", std::nullopt},
    {"blank part", "11, 'B- -3', 'RUA'", std::nullopt},
    {"unknown chamber", "999, 'B-07-3', 'RUA'", std::nullopt},
    {"chamber code instead of id", "1, 'B-07-3', 'RUA'", std::nullopt},
    {"unknown part", "11, 'B-07-3', 'ANDAR'", std::nullopt},
    {"no chamber (pallet without address)", "NULL, 'B-07-3', 'RUA'", std::nullopt},
    {"no description", "11, NULL, 'RUA'", std::nullopt},
};

// MENSAGEM_ERRO: the message shown for a raw error text (nullptr: NULL).
struct ErrorTextCase {
    const char* name;
    const char* errorText;
    const char* expected;
};
inline constexpr const char* kUnknownError =
    "Ocorreu um erro no banco de dados. Informe o suporte técnico.";
inline const ErrorTextCase kErrorTextCases[] = {
    {"known code", "ORA-00001: unique constraint (DRAXO.PK_PALLET) violated",
     "Registro já cadastrado. Verifique os dados informados."},
    {"code inside the text", "Falha ao abrir a consulta: ORA-01017: invalid username/password",
     "Usuário ou senha inválidos."},
    {"first code of a stack", "ORA-01403: no data found\nORA-06512: at line 3",
     "Nenhum registro encontrado."},
    {"unknown code names only the code", "ORA-12345: tabela SEGREDO_INTERNO corrompida",
     "Ocorreu um erro no banco de dados (ORA-12345). Informe o suporte técnico."},
    {"no code: the text as it came", "Pasta não encontrada: /srv/relatorios",
     "Pasta não encontrada: /srv/relatorios"},
    {"four digits are no code", "ORA-1017: invalid username/password",
     "ORA-1017: invalid username/password"},
    {"six digits are no code, a later code counts", "ORA-123456 then ORA-01403: no data found",
     "Nenhum registro encontrado."},
    {"no text", nullptr, kUnknownError},
    {"empty text", "", kUnknownError},
    {"user error shows its own text",
     "ORA-20001: O pallet 10001 já foi expedido.\nORA-06512: at \"DRAXO.PKG_PALLET\", line 10",
     "O pallet 10001 já foi expedido."},
    {"user error with its stack on the same line",
     "ORA-20100: CTB_ONLINE: falhou ORA-06512: at line 1", "CTB_ONLINE: falhou"},
    {"user error without text",
     "ORA-20002: ", "Ocorreu um erro no banco de dados (ORA-20002). Informe o suporte técnico."},
};

// PERMISSAO_EMPRESA for the users of smallPlant(): GERENTE sees every company, OPERADOR 1, 2
// and 10. `user` is the logon name as typed.
struct PermissionCase {
    const char* name;
    const char* user;
    const char* company;
    const char* expected;
};
inline const PermissionCase kPermissionCases[] = {
    {"manager sees every company", "GERENTE", "3", "1"},
    {"operator sees his companies", "OPERADOR", "1", "1"},
    {"operator does not see company 3", "OPERADOR", "3", "0"},
    {"a code beyond every integer", "GERENTE", "1e19", "0"},
    {"lower-case logon name", "operador", "10", "1"},
    {"company as a decimal number", "OPERADOR", "10.0", "1"},
    {"company with a fraction", "GERENTE", "1.5", "0"},
    {"unknown company", "GERENTE", "99", "0"},
    {"no company", "GERENTE", "NULL", "0"},
};

}  // namespace plantdb::test
