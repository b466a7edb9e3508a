// kit library markup
